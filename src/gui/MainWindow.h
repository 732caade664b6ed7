// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ExportFlow.h"
#include "RecordsTableLink.h"
#include "data/DataText.h"
#include "layout/Layout.h"

#include <QMainWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace lindrel {

class AboutDialog;
class BackgroundRunner;
class LayoutEditor;
class LayoutList;
class LayoutSuggester;
class RecordView;
class WhereBox;
class WindowMemory;
class WindowStatusBar;
struct RecentFile;

// The viewer window ("Form1"): the header rows (the layout list, the record
// filter and the data file), the record view below them, the menus and their
// tools, and the status bar. The window runs one job at a time for all of
// them. Widgets carry the object names of the window's design ("ComboBox1",
// "mFile", "sgCampos"...), by which tests find them.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `layoutFolder`: where the layouts are listed from; empty for the
    // program's own folder.
    explicit MainWindow(const QString& layoutFolder = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    void setLayoutEditor(LayoutEditor* editor) { layoutEditor_ = editor; }
    void setAboutDialog(AboutDialog* about) { aboutDialog_ = about; }

    // The active layout, and the layout paths in list order.
    const CheckedLayout& layout() const;
    const std::vector<std::string>& layoutPaths() const;
    // The whole text of the loaded data file (while it loads, what has been
    // read so far).
    const DataText& loadedText() const;
    // True while a load, a record filter or a validation runs.
    bool jobRunning() const;
    // For tests and the benchmark: see RecordView::setLoadObserver.
    void setLoadObserver(size_t pieceBytes, std::function<void()> pieceRead);

    // What the command line names, opened once the window has first listed
    // its layouts: the layout at `layoutPath` is chosen (and added to the
    // list when the list lacks it), then the data file at `dataPath` is
    // loaded; the layout's default data file is offered only when no data
    // file is named. Either path may be empty; the last run's layout and data
    // file fill in as startChoice says. Errors show in the error box.
    void openAtStart(const QString& layoutPath, const QString& dataPath);

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void chooseLayout();
    void refreshLayouts();
    void chooseRecordFilter();
    // Return in the where box: its expression, bound to the active layout,
    // narrows the record filter's lines; an empty box shows them all again.
    // An expression that does not read or bind shows its problem under the
    // box and changes nothing.
    void applyWhere();
    // Puts the condition of the caret's field and value in the where box,
    // after what it holds (joined by "and"), for the user to apply.
    void startWhereFromCaret();
    void chooseDataFile();
    // Opens a file of File > Recent Data Files as Select TXT File opens it,
    // with the layout it was shown with; a file that is gone leaves the list.
    void openRecentFile(const lindrel::RecentFile& entry);
    void openLayoutEditor();
    // Tools > Import COBOL Copybook...: the layout editor's import, then the
    // editor with the new layout.
    void importCopybook();
    void suggestLayout();
    void exportHtml();
    void exportCsv();
    void openRecordsTable();
    void exportWorkbook();
    void openManual();
    void showAbout();
    void exitProgram();

  private:
    void createControls();
    void createMenu();
    // Chooses the layout of the list's current item; asks whether to load its
    // default data file when `offerDefaultDataFile`. A data file whose
    // records the layout reads otherwise is loaded again, unless
    // `dataFileFollows` (another file is opened next).
    void useChosenLayout(bool offerDefaultDataFile, bool dataFileFollows = false);
    // Chooses the layout at `path`, adding it to the list when the list
    // lacks it.
    void useLayoutFile(const QString& path, bool offerDefaultDataFile, bool dataFileFollows);
    // Opens what openAtStart named.
    void openStartFiles();
    // False, after telling the user, when no layout is chosen.
    bool requireLayout();
    // Puts `path` in the file box and loads it.
    void openDataFile(const QString& path);
    // Loads the data file named in the file box into the record view, then
    // shows it through the record filter.
    void loadDataFile();
    // While a job runs, the controls that would start other work are off.
    void enableWorkControls(bool enabled);
    // The record type (from 0) the record filter chooses for an export or
    // the records table; none, after telling the user, when the filter
    // shows every line.
    std::optional<size_t> filteredRecordType();
    // What an export of the record filter's lines writes; nothing when
    // filteredRecordType() refuses.
    std::optional<ExportFlow::Records> exportedRecords();
    // What the records table shows: the record filter's record type.
    RecordsTableLink::Choice recordsTableChoice() const;
    // Activates the layout at `path` as choosing it in the layout list does.
    void activateLayout(const std::string& path);
    // The path of the layout chosen in the list; empty when none is.
    QString chosenLayoutPath() const;

    LayoutEditor* layoutEditor_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    bool activated_ = false;
    bool shown_ = false;

    QLabel* layoutLabel_ = nullptr;
    QComboBox* layoutCombo_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLabel* recordFilterLabel_ = nullptr;
    QComboBox* recordFilterCombo_ = nullptr;
    WhereBox* whereBox_ = nullptr;
    QLabel* dataFileLabel_ = nullptr;
    QLineEdit* dataFileEdit_ = nullptr;
    QPushButton* chooseDataFileButton_ = nullptr;
    RecordView* recordView_ = nullptr;
    LayoutSuggester* layoutSuggester_ = nullptr;
    WindowStatusBar* statusBar_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* fileExitAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QAction* layoutEditorAction_ = nullptr;
    QAction* importCopybookAction_ = nullptr;
    QAction* validateAction_ = nullptr;
    QAction* checkAllLinesAction_ = nullptr;
    QAction* nextProblemAction_ = nullptr;
    QAction* previousProblemAction_ = nullptr;
    QAction* suggestLayoutAction_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QAction* exportHtmlAction_ = nullptr;
    QAction* exportWorkbookAction_ = nullptr;
    QAction* exportCsvAction_ = nullptr;
    QAction* recordsTableAction_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* manualAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* exitAction_ = nullptr;

    std::unique_ptr<LayoutList> layoutList_;
    QString startLayoutPath_;
    QString startDataPath_;
    bool offerDefaultAtStart_ = false;
    // What the program remembers of the window between runs.
    WindowMemory* memory_ = nullptr;
    QString defaultDataFile_;
    QString lastOpenedFile_;
    std::unique_ptr<RecordsTableLink> recordsTable_;
    // Last, so that a running job stops before the window's parts go. Of the
    // type the export flow takes.
    std::unique_ptr<BackgroundRunner> runner_;
    std::unique_ptr<ExportFlow> exportFlow_;
};

} // namespace lindrel
