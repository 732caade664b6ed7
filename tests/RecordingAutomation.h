// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "automation/Automation.h"
#include "automation/SpreadsheetApplication.h"

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lindrel::test {

// Stands in for the spreadsheet application: every member exists, every call
// is written to a log ("Object.Member kind args"; a text in UTF-8 shows as
// u8"...", a number as its shortest text), and every get or method answers a
// new object named after the member.
class RecordingAutomation {
  public:
    RecordingAutomation()
    {
        automation::registerClass(automation::kSpreadsheetProgId, [this] {
            log.push_back("create excel.application");
            return std::make_shared<Recorder>(this, "Application");
        });
    }
    ~RecordingAutomation()
    {
        automation::registerClass(automation::kSpreadsheetProgId,
                                  [] { return automation::newSpreadsheetApplication(); });
    }

    // Called at every call, after it is logged.
    std::function<void(const std::string&)> onCall;
    std::vector<std::string> log;

  private:
    class Recorder final : public automation::Object {
      public:
        Recorder(RecordingAutomation* owner, std::string name)
            : owner_(owner), name_(std::move(name))
        {
        }
        int memberId(std::string_view name) const override
        {
            names_.emplace_back(name);
            return int(names_.size() - 1);
        }
        automation::Value invoke(int member, automation::Invoke kind,
                                 automation::Args args) override
        {
            const std::string& m = names_[size_t(member)];
            std::string line = name_ + "." + m +
                               (kind == automation::Invoke::Method        ? " call"
                                : kind == automation::Invoke::PropertyGet ? " get"
                                                                          : " put");
            for (const automation::Value& a : args) {
                if (const auto* s = std::get_if<std::string>(&a))
                    line += " \"" + *s + "\"";
                else if (const auto* u = std::get_if<std::u8string>(&a))
                    line += " u8\"" + std::string(u->begin(), u->end()) + "\"";
                else if (const auto* d = std::get_if<double>(&a))
                    line += " " + number(*d);
                else if (const auto* i = std::get_if<int32_t>(&a))
                    line += " " + std::to_string(*i);
                else if (const auto* b = std::get_if<bool>(&a))
                    line += *b ? " true" : " false";
            }
            owner_->log.push_back(line);
            if (owner_->onCall)
                owner_->onCall(line);
            if (kind == automation::Invoke::PropertyPut)
                return {};
            return std::shared_ptr<automation::Object>(std::make_shared<Recorder>(owner_, m));
        }

      private:
        // The shortest text that reads back as `value`.
        static std::string number(double value)
        {
            char text[32];
            return {text, std::to_chars(text, text + sizeof text, value).ptr};
        }

        RecordingAutomation* owner_;
        std::string name_;
        mutable std::vector<std::string> names_;
    };
};

} // namespace lindrel::test
