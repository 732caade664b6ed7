#include "LayoutSuggester.h"

#include "CheckTask.h"
#include "Dialogs.h"
#include "Handlers.h"
#include "QtText.h"
#include "data/DataText.h"
#include "data/LayoutFit.h"
#include "data/LineCheck.h"

#include <QWidget>

#include <optional>

namespace lindrel {

LayoutSuggester::LayoutSuggester(QWidget* window)
    : QObject(window), window_(window),
      task_(new CheckTask(window, QStringLiteral("Scoring layouts..."), this))
{
    connect(task_, &CheckTask::statusChanged, this, &LayoutSuggester::statusChanged);
}

bool LayoutSuggester::running() const
{
    return task_->running();
}

void LayoutSuggester::suggest(std::shared_ptr<const DataText> text, std::vector<std::string> paths,
                              QStringList titles)
{
    struct Ranking {
        std::shared_ptr<const DataText> text;
        std::vector<std::string> paths;
        std::optional<std::vector<LayoutFit>> fits;
    };
    auto state = std::make_shared<Ranking>(Ranking{std::move(text), std::move(paths), {}});
    task_->start(
        [state](const std::atomic<bool>& cancel, const CheckTask::Progress& progress) {
            state->fits = rankLayouts(*state->text, state->paths, progress, &cancel);
        },
        [this, state, titles](const std::optional<QString>& error, bool) {
            guarded(window_, [&] {
                if (error)
                    showError(window_, *error);
                if (error || !state->fits)
                    return;
                const std::vector<LayoutFit>& fits = *state->fits;
                QStringList items;
                for (const LayoutFit& f : fits)
                    items << (f.checked
                                  ? fromBytes(fitPercent(f.fitting, state->text->lineCount())) +
                                        QLatin1Char('%')
                                  : QStringLiteral("-")) +
                                 QStringLiteral("  ") + titles.value(qsizetype(f.index));
                const std::optional<int> chosen = Dialogs::instance().choice(
                    window_, QStringLiteral("Layouts by the share of lines they fit:"), items);
                if (chosen)
                    emit layoutChosen(state->paths[fits[size_t(*chosen)].index]);
            });
            emit suggestionEnded();
        });
}

} // namespace lindrel
