// SPDX-License-Identifier: Apache-2.0
#include "automation/Automation.h"

#include "automation/SpreadsheetApplication.h"

#include <map>

namespace lindrel::automation {
namespace {

// Finds automation classes by programmatic identifier and object members by name, both without
// regard to ASCII letter case. The helpers for reading, setting and calling all pass through
// call(), which looks the name up with memberId and then invokes the id it got. Classes live in
// one map for the whole program, keyed by the lowered identifier, so whatever touches the map must
// lower its key first.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

std::map<std::string, Factory>& registry()
{
    // Built on first use, with the spreadsheet application already in it. This runs once, so an
    // entry that is unregistered later does not come back by itself.
    static std::map<std::string, Factory> classes = [] {
        std::map<std::string, Factory> built;
        built.emplace(lower(kSpreadsheetProgId), [] { return newSpreadsheetApplication(); });
        return built;
    }();
    return classes;
}

Value call(Object& object, std::string_view name, Invoke kind, Args args)
{
    const int id = object.memberId(name);
    if (id < 0) {
        // Only a NamedMembers object can tell its type name; for others the message ends after the
        // unknown name.
        const auto* named = dynamic_cast<const NamedMembers*>(&object);
        throw AutomationError("Unknown name \"" + std::string(name) + "\"" +
                              (named ? " in the " + named->typeName() + " object" : std::string()));
    }
    return object.invoke(id, kind, args);
}

} // namespace

Value getProperty(Object& object, std::string_view name, std::initializer_list<Value> args)
{
    return call(object, name, Invoke::PropertyGet, Args(args.begin(), args.size()));
}

std::shared_ptr<Object> getObject(Object& object, std::string_view name,
                                  std::initializer_list<Value> args)
{
    Value v = call(object, name, Invoke::PropertyGet, Args(args.begin(), args.size()));
    auto* obj = std::get_if<std::shared_ptr<Object>>(&v);
    // Refuses both a value of another kind and a null object, so callers can use the result
    // without a test.
    if (!obj || !*obj)
        throw AutomationError("\"" + std::string(name) + "\" did not give an object");
    return *obj;
}

void putProperty(Object& object, std::string_view name, Value value)
{
    // The span covers the by-value parameter, which lives until the call returns.
    call(object, name, Invoke::PropertyPut, Args(&value, 1));
}

Value callMethod(Object& object, std::string_view name, std::initializer_list<Value> args)
{
    return call(object, name, Invoke::Method, Args(args.begin(), args.size()));
}

void registerClass(std::string_view progId, Factory factory)
{
    // Registering an identifier again replaces its factory, the built-in one included.
    registry()[lower(progId)] = std::move(factory);
}

void unregisterClass(std::string_view progId)
{
    // An identifier that is not registered is passed over silently.
    registry().erase(lower(progId));
}

std::shared_ptr<Object> createObject(std::string_view progId)
{
    const auto it = registry().find(lower(progId));
    if (it == registry().end())
        throw AutomationError("There is no application registered as \"" + std::string(progId) +
                              "\": the workbook cannot be made");
    return it->second();
}

int NamedMembers::memberId(std::string_view name) const
{
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] - 'A' + 'a') : a[i];
            const char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] - 'A' + 'a') : b[i];
            if (x != y)
                return false;
        }
        return true;
    };
    // The position found is the member id, so the order of the names given to the constructor
    // fixes the ids.
    for (size_t i = 0; i < members_.size(); ++i) {
        if (same(members_[i], name))
            return int(i);
    }
    return -1;
}

// `member` must be an id that memberId gave, since memberName does not check it. Reading a cell's
// value gives: "Value" of the Cell object cannot be read so.
void NamedMembers::fail(int member, Invoke kind) const
{
    const char* how = kind == Invoke::Method        ? "called"
                      : kind == Invoke::PropertyGet ? "read"
                                                    : "set";
    throw AutomationError("\"" + memberName(member) + "\" of the " + typeName_ +
                          " object cannot be " + how + " so");
}

int32_t NamedMembers::intArgument(Args args, size_t i, const char* what)
{
    // Nothing is converted: a double of 3.0 is refused just as a missing argument is.
    if (i >= args.size() || !std::holds_alternative<int32_t>(args[i]))
        throw AutomationError(std::string("A whole number is needed for the ") + what);
    return std::get<int32_t>(args[i]);
}

} // namespace lindrel::automation
