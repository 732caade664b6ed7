#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace lindrel {

class CheckTask;
class DataText;

// Suggest Layout: ranks the layouts of the layout list by how many lines of
// the loaded file they fit and lets the user choose one of them.
class LayoutSuggester final : public QObject {
    Q_OBJECT
  public:
    // `window`: the parent of the list, where Esc cancels the ranking.
    explicit LayoutSuggester(QWidget* window);

    // Checks `text` against every layout of `paths` (titled `titles`) off the
    // UI thread, reading the text once for all of them; progress goes to the
    // status bar (statusChanged) and Esc cancels. Then offers the layouts
    // best first, as "<fit>%  <title>" (the fit with one decimal), those that
    // cannot be read or checked last as "-  <title>", and hands the one the
    // user chooses to layoutChosen.
    void suggest(std::shared_ptr<const DataText> text, std::vector<std::string> paths,
                 QStringList titles);
    bool running() const;

  signals:
    void layoutChosen(const std::string& path);
    // The status bar's text during the ranking; empty when it ends.
    void statusChanged(const QString& text);
    // The ranking ended and its list, if any, was closed.
    void suggestionEnded();

  private:
    QWidget* window_;
    CheckTask* task_;
};

} // namespace lindrel
