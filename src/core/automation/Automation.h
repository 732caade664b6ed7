// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/Error.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A small automation interface: objects reached by member name, where every
// call first looks the name up and then invokes the member, and objects
// created by a programmatic identifier from a registry.
namespace lindrel::automation {

class Object;

// An argument or a result: nothing, a boolean, an integer, a number, a text
// (one byte a character), a text in UTF-8 or an object.
using Value = std::variant<std::monostate, bool, int32_t, double, std::string, std::u8string,
                           std::shared_ptr<Object>>;

enum class Invoke { Method, PropertyGet, PropertyPut };

// The arguments of a call, in order; they live for the call only.
using Args = std::span<const Value>;

// A failing look-up or call; the message says what failed.
class AutomationError : public Error {
  public:
    using Error::Error;
};

class Object {
  public:
    virtual ~Object() = default;
    // The member called `name` (in any letter case), or -1 when there is none.
    virtual int memberId(std::string_view name) const = 0;
    // Calls a member; throws AutomationError when the call fails.
    virtual Value invoke(int member, Invoke kind, Args args) = 0;
};

// The usual calls, each a look-up of the name and then the call. Results are
// kept by the caller; an object is released with its last reference.
Value getProperty(Object& object, std::string_view name, std::initializer_list<Value> args = {});
std::shared_ptr<Object> getObject(Object& object, std::string_view name,
                                  std::initializer_list<Value> args = {});
void putProperty(Object& object, std::string_view name, Value value);
Value callMethod(Object& object, std::string_view name, std::initializer_list<Value> args = {});

using Factory = std::function<std::shared_ptr<Object>()>;

// Registers the objects that createObject makes, by programmatic identifier
// (any letter case). The program's own spreadsheet application stands as
// "excel.application" from the start.
void registerClass(std::string_view progId, Factory factory);
void unregisterClass(std::string_view progId);
std::shared_ptr<Object> createObject(std::string_view progId);

// An object whose members are a fixed list of names; memberId answers the
// position of the name in the list.
class NamedMembers : public Object {
  public:
    explicit NamedMembers(std::string typeName, std::vector<std::string> members)
        : typeName_(std::move(typeName)), members_(std::move(members))
    {
    }
    int memberId(std::string_view name) const override;
    const std::string& typeName() const { return typeName_; }

  protected:
    // Failures of a call, worded for the user.
    [[noreturn]] void fail(int member, Invoke kind) const;
    static int32_t intArgument(Args args, size_t i, const char* what);
    const std::string& memberName(int member) const { return members_[size_t(member)]; }

  private:
    std::string typeName_;
    std::vector<std::string> members_;
};

} // namespace lindrel::automation
