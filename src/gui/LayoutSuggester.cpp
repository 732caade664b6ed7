// SPDX-License-Identifier: Apache-2.0
#include "LayoutSuggester.h"

#include "BackgroundRunner.h"
#include "CoreStrings.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "checks/LayoutFit.h"
#include "checks/LineCheck.h"
#include "data/DataText.h"

#include <QWidget>

#include <optional>

namespace lindrel {

// Scores the given layouts against the loaded text in a background job, then offers them in a list
// and emits layoutChosen with the path of the one picked. The job's work and its finish handler
// share one state object: the work fills in the fits, the handler reads them.
LayoutSuggester::LayoutSuggester(QWidget* window) : QObject(window), window_(window) {}

void LayoutSuggester::suggest(BackgroundRunner& runner, std::shared_ptr<const DataText> text,
                              std::vector<std::string> paths, QStringList titles)
{
    struct Ranking {
        std::shared_ptr<const DataText> text;
        std::vector<std::string> paths;
        std::optional<std::vector<LayoutFit>> fits;
    };
    // Held by both closures, so the text and paths last as long as either does, even after
    // suggest() returns.
    auto state = std::make_shared<Ranking>(Ranking{std::move(text), std::move(paths), {}});
    auto work = [state](BackgroundRunner::Control& control) {
        state->fits = rankLayouts(*state->text, state->paths, control.asProgress());
    };
    runner.start(
        {QString(), QStringLiteral("Scoring layouts")}, std::move(work), {},
        [this, state, titles](BackgroundRunner::Outcome outcome) {
            // Without fits from a job that ended as Done there is nothing to offer.
            if (outcome != BackgroundRunner::Outcome::Done || !state->fits)
                return;
            guarded(window_, [&] {
                const std::vector<LayoutFit>& fits = *state->fits;
                QStringList items;
                for (const LayoutFit& f : fits)
                    items << (f.checked
                                  ? fromBytes(fitPercent(f.fitting, f.total)) + QLatin1Char('%')
                                  : QStringLiteral("-")) +
                                 QStringLiteral("  ") + titles.value(qsizetype(f.index));
                const std::optional<int> chosen = Dialogs::instance().choice(
                    window_, QStringLiteral("Layouts by the share of lines they fit:"), items);
                // The choice is a row of the ranked list, and index leads back to the path: with
                // fits of index 2, 0, 1, row 0 gives paths[2].
                if (chosen)
                    emit layoutChosen(state->paths[fits[size_t(*chosen)].index]);
            });
        });
}

} // namespace lindrel
