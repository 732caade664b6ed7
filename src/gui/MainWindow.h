#pragma once

#include "data/DataText.h"
#include "layout/Layout.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace lindrel {

class AboutDialog;
class LayoutEditor;
class TextPane;

// True when a screen of this size is below the program's minimum resolution.
bool screenTooSmall(const QSize& screen);

// The main window (Form1): the layout list, the record filter, the text pane
// and the field grid of the caret line. The controls and handlers carry the
// names of the window's design.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `layoutFolder`: where the layouts are listed from; empty for the
    // program's own folder.
    explicit MainWindow(const QString& layoutFolder = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    void setLayoutEditor(LayoutEditor* editor) { layoutEditor_ = editor; }
    void setAboutBox(AboutDialog* about) { aboutBox_ = about; }

    // Handlers.
    void FormActivate();
    void FormResize();
    void ComboBox1Select();
    void BitBtnRefreshClick();
    void ComboTypeFilterSelect();
    void BitBtnLoadTXTClick();
    void mFileClick();
    void mFileKeyUp();
    void mFileExit();
    void MenuLayoutEditorClick();
    void MenuValidateDataClick();
    void MenuExportHtmlClick();
    void MenuExportXlsClick();
    void MenuHelp2Click();
    void MenuAboutClick();
    void MenuExitClick();

    // The work behind them.
    void FillLayoutList();
    void LoadDataFile();
    void ApplyRecordFilter();
    int FindRecordType(std::string_view line) const;
    void ShowCurrentRecord();
    void ValidateData();
    void ExportToHtml();
    void ExportToXls();
    // Shows `text` in the first panel of the status bar, on light green;
    // empty text puts the bar back at rest.
    void SetStatusText(const QString& text);

    // The active layout's record types and default data file (the hidden
    // page control pcRecordTypes), and the layout paths (ComboBox2).
    const std::vector<RecordType>& recordTypes() const { return pcRecordTypes_; }
    const std::vector<std::string>& layoutPaths() const { return ComboBox2_; }
    const QString& defaultDataFile() const { return defaultDataFile_; }
    // The whole text of the loaded data file (mTemp).
    const DataText& loadedText() const { return *mTemp_; }

    // Controls.
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtnRefresh = nullptr;
    QLabel* LabelTypeFilter = nullptr;
    QComboBox* ComboTypeFilter = nullptr;
    QLabel* LabelTXTFile = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* BitBtnLoadTXT = nullptr;
    TextPane* mFile = nullptr;
    QLabel* LabelRecordCount = nullptr;
    QLineEdit* EditRecordCount = nullptr;
    QLabel* LabelRecordType = nullptr;
    QLineEdit* EditRecordType = nullptr;
    QTableWidget* sgCampos = nullptr;
    QLabel* StatusPanel0 = nullptr;

    QMenu* MenuTools = nullptr;
    QAction* MenuLayoutEditor = nullptr;
    QAction* MenuValidateData = nullptr;
    QMenu* MenuExportData = nullptr;
    QAction* MenuExportHtml = nullptr;
    QAction* MenuExportXls = nullptr;
    QMenu* MenuHelp = nullptr;
    QAction* MenuHelp2 = nullptr;
    QAction* MenuAbout = nullptr;
    QAction* MenuExit = nullptr;

    // Design sizes recorded at creation.
    int FMinWidth = 0;
    int FMinHeight = 0;
    int FBaseClientWidth = 0;
    int FBaseClientHeight = 0;
    int FBaseGridHeight = 0;
    int FBaseFileWidth = 0;
    int FBaseGridWidth = 0;
    int FBaseValueColWidth = 0;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();
    // The record type the record filter chooses for an export; refuses when
    // the filter shows every line.
    const RecordType& exportedRecordType();
    // The file an export writes, chosen in the save dialog from a name
    // proposed after the data file.
    QString exportTarget(const QString& filter, const char* extension);
    void createControls();
    void createMenu();

    QString layoutFolder_;
    QWidget* client_ = nullptr;
    LayoutEditor* layoutEditor_ = nullptr;
    AboutDialog* aboutBox_ = nullptr;
    bool activated_ = false;

    std::vector<std::string> ComboBox2_;
    std::vector<RecordType> pcRecordTypes_;
    QString defaultDataFile_;
    std::shared_ptr<const DataText> mTemp_;
    QString lastOpenedFile_;
};

} // namespace lindrel
