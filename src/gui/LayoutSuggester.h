// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace lindrel {

class DataText;
class BackgroundRunner;

// Suggest Layout: ranks the layouts of the layout list by how many lines of
// the loaded file they fit and lets the user choose one of them.
class LayoutSuggester final : public QObject {
    Q_OBJECT
  public:
    // `window`: the parent of the list of layouts.
    explicit LayoutSuggester(QWidget* window);

    // Checks `text` against every layout of `paths` (titled `titles`) as
    // a busy job of the window's `runner`, reading the text once for all of them: progress in
    // the status bar, and Esc cancels. Then offers the layouts best first, as
    // "<fit>%  <title>" (the fit with one decimal), those that cannot be read
    // or checked last as "-  <title>", and hands the one the user chooses to
    // layoutChosen. Nothing happens while another job runs.
    void suggest(BackgroundRunner& runner, std::shared_ptr<const DataText> text,
                 std::vector<std::string> paths, QStringList titles);

  signals:
    void layoutChosen(const std::string& path);

  private:
    QWidget* window_;
};

} // namespace lindrel
