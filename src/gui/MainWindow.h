#pragma once

#include "data/DataText.h"
#include "layout/Layout.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace lindrel {

class AboutDialog;
class FindBar;
class Job;
class LayoutEditor;
class LayoutSuggester;
class ProblemsPanel;
class RecentFiles;
class RecordsTable;
class TextPane;
class WindowSettings;
struct RecentFile;

// True when a screen of this size is below the program's minimum resolution.
bool screenTooSmall(const QSize& screen);

// The viewer window ("Form1"): the layout list, the record filter, the data
// file, the text pane of the filtered lines and the field table of the caret
// line. Widgets carry the object names of the window's design ("ComboBox1",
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

    // The active layout's record types, the layout paths in list order, and
    // the active layout's default data file.
    const std::vector<RecordType>& recordTypes() const { return recordTypes_; }
    const std::vector<std::string>& layoutPaths() const { return layoutPaths_; }
    const QString& defaultDataFile() const { return defaultDataFile_; }
    // The whole text of the loaded data file (while it loads, what has been
    // read so far).
    const DataText& loadedText() const { return *loadedText_; }
    // True while a load, a record filter or a validation runs.
    bool jobRunning() const;
    // For tests and the benchmark: files are read `pieceBytes` at a time with
    // a pause after each piece, so that a small file loads over many turns of
    // the event loop.
    void setLoadPace(size_t pieceBytes, std::chrono::milliseconds pause);

    // Puts the caret on pane line `line` (from 0), so that the text pane and
    // the field table show it.
    void moveCaretToLine(qsizetype line);

    // What the command line names, opened once the window has first listed
    // its layouts: the layout at `layoutPath` is chosen (and added to the
    // list when the list lacks it), then the data file at `dataPath` is
    // loaded; the layout's default data file is offered only when no data
    // file is named. Either path may be empty; the last run's layout and data
    // file fill in as startChoice says. Errors show in the error box.
    void openAtStart(const QString& layoutPath, const QString& dataPath);

  signals:
    // The pane's lines are about to change (a new record filter, file or
    // layout); whatever views them lets go of them now.
    void recordViewChanging();
    // The pane shows its new lines.
    void recordViewChanged();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A data file dropped on the window loads as Select TXT File loads it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private slots:
    void chooseLayout();
    void refreshLayouts();
    void chooseRecordFilter();
    void chooseDataFile();
    // Opens a file of File > Recent Data Files as Select TXT File opens it,
    // with the layout it was shown with; a file that is gone leaves the list.
    void openRecentFile(const lindrel::RecentFile& entry);
    void showCurrentRecord();
    void leaveTextPane();
    // Shows the caret's line, column and field in the status bar and selects
    // that field's row in the field table.
    void followCaret();
    // Marks the characters of the field table's current row in the current
    // line.
    void showChosenField();
    void openLayoutEditor();
    void validateData();
    void checkAllLines();
    void chooseNextProblem();
    void choosePreviousProblem();
    void suggestLayout();
    void exportHtml();
    void exportCsv();
    void openRecordsTable();
    void exportWorkbook();
    void openManual();
    void showAbout();
    void exitProgram();
    void copySelection();
    void openFindBar();
    void findNext();
    void findPrevious();
    void goToLine();

  private:
    void createControls();
    void createMenu();
    void setCaptions();
    void fillLayoutList();
    // Chooses the layout of the list's current item; asks whether to load its
    // default data file when `offerDefaultDataFile`.
    void useChosenLayout(bool offerDefaultDataFile);
    // Chooses the layout at `path`, adding it to the list when the list
    // lacks it.
    void useLayoutFile(const QString& path, bool offerDefaultDataFile);
    // Opens what openAtStart named.
    void openStartFiles();
    // Refuses, with the message, when no layout is chosen.
    void requireLayout();
    // Puts `path` in the file box and loads it.
    void openDataFile(const QString& path);
    // Reads the data file named in the file box in the background, showing
    // its lines in the pane as they arrive; then runs `then`. On failure the
    // loaded text is empty, the pane shows again what it showed before, and
    // the error is shown; a cancelled load ends the same way without a message.
    void loadDataFile(std::function<void()> then);
    // After a load: the record filter, then the caret line's record. Under "No
    // Filter" the pane already shows the whole text and keeps its caret.
    void showLoadedFile();
    // Fills the text pane with the lines the record filter lets through (a
    // record type's lines in the background, appearing as they are found),
    // then runs `then`. On failure the pane is empty and the error is shown.
    void applyRecordFilter(std::function<void()> then);
    // While a job runs, the controls that would start other work are off.
    void enableWorkControls(bool enabled);
    // The record type the record filter chooses for an export; refuses when
    // the filter shows every line.
    const RecordType& exportedRecordType();
    // The file an export writes, chosen in the save dialog from a name
    // proposed after the data file.
    QString exportTarget(const QString& filter, const char* extension);
    // Shows `text` in the status bar's first panel, on light green; empty
    // text puts the bar back at rest.
    void showStatus(const QString& text);
    // The same for work on the UI thread: the window is repainted at most
    // every 50 ms, and always for the empty text.
    void setStatusText(const QString& text);
    // Shows the record filter's lines in the records table, or closes it
    // when no record type is chosen.
    void refreshRecordsTable();
    // Selects the next (or previous) match of the find bar's text, from the
    // selection, going round the pane's end; tells in the bar when there is
    // none and in the status bar when the search went round.
    void find(bool forward);
    // Activates the layout at `path` as choosing it in the layout list does.
    void activateLayout(const std::string& path);
    // The path of the layout chosen in the list; empty when none is.
    QString chosenLayoutPath() const;

    QString layoutFolder_;
    LayoutEditor* layoutEditor_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    bool activated_ = false;
    bool shown_ = false;

    QLabel* layoutLabel_ = nullptr;
    QComboBox* layoutCombo_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLabel* recordFilterLabel_ = nullptr;
    QComboBox* recordFilterCombo_ = nullptr;
    QLabel* dataFileLabel_ = nullptr;
    QLineEdit* dataFileEdit_ = nullptr;
    QPushButton* chooseDataFileButton_ = nullptr;
    QSplitter* splitter_ = nullptr;
    TextPane* textPane_ = nullptr;
    QLabel* recordCountLabel_ = nullptr;
    QLineEdit* recordCountEdit_ = nullptr;
    QLabel* recordTypeLabel_ = nullptr;
    QLineEdit* recordTypeEdit_ = nullptr;
    QTableWidget* fieldTable_ = nullptr;
    ProblemsPanel* problemsPanel_ = nullptr;
    LayoutSuggester* layoutSuggester_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* caretStatusLabel_ = nullptr;
    // Set while the caret selects a row of the field table, which must not
    // mark the field in the line then.
    bool followingCaret_ = false;

    FindBar* findBar_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    RecentFiles* recentFiles_ = nullptr;
    QAction* fileExitAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* copyAction_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* findNextAction_ = nullptr;
    QAction* findPreviousAction_ = nullptr;
    QAction* goToLineAction_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QAction* layoutEditorAction_ = nullptr;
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
    QAction* fieldColoursAction_ = nullptr;
    QAction* rulerAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* manualAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* exitAction_ = nullptr;

    std::vector<std::string> layoutPaths_;
    // Layouts named on the command line from outside the listed folders; the
    // list keeps them through a refresh.
    std::vector<std::string> addedLayoutPaths_;
    QString startLayoutPath_;
    QString startDataPath_;
    bool offerDefaultAtStart_ = false;
    // What the program remembers of the window between runs.
    WindowSettings* windowSettings_ = nullptr;
    // The window came back where it was last time, so it is not centred.
    bool placeRestored_ = false;
    std::vector<RecordType> recordTypes_;
    QString defaultDataFile_;
    std::shared_ptr<const DataText> loadedText_;
    QString lastOpenedFile_;
    QElapsedTimer statusShown_;
    RecordsTable* recordsTable_ = nullptr;
    size_t loadPieceBytes_ = size_t(1) << 20;
    std::chrono::milliseconds loadPause_{0};
    // Last, so that a running job stops before the window's parts go.
    std::unique_ptr<Job> job_;
};

} // namespace lindrel
