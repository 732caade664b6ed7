#pragma once

#include "layout/Layout.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;

namespace lindrel {

class RecordTypeEditor;

// The layout editor window (Form3): the header of a layout and up to ten
// record types, one page and frame each, read from and saved to layout
// files.
class LayoutEditor : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxRecordTypes = 10;

    explicit LayoutEditor(QWidget* parent = nullptr);

    // Handlers.
    void MenuNewLayoutClick();
    void MenuOpenLayoutClick();
    void MenuSaveLayoutClick();
    void MenuSaveAsLayoutClick();
    void MenuRecordTypeAddClick();
    void MenuRecordTypeDeleteClick();
    void MenuExitClick();
    void BitBtnLocateDataFileClick();
    // Whether the window may close; asks when there are unsaved changes.
    bool FormCloseQuery();

    // The frame of record type i, found by its name "fType<i>" on page i.
    RecordTypeEditor* frame(int i) const;
    // The layout as the editor holds it.
    Layout layout() const;
    const QString& layoutFileName() const { return layoutFileName_; }
    // The program's folder, where the sample layouts lie; Save as... starts
    // in the user's layout folder when it cannot be written.
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    bool modified() const { return modified_; }

    QTabWidget* pcRecordTypes = nullptr;
    QLineEdit* EditFileName = nullptr;
    QLineEdit* EditLayoutTitle = nullptr;
    QLineEdit* EditLayoutDescription = nullptr;
    QLineEdit* EditDefaultDataFile = nullptr;
    QPushButton* BitBtnLocateDataFile = nullptr;
    QLabel* LabelLayoutFile = nullptr;
    QLabel* LabelLayoutTitle = nullptr;
    QLabel* LabelLayoutDescription = nullptr;
    QLabel* LabelDefaultDataFile = nullptr;
    QLabel* LabelTiposRegistro = nullptr;

    QMenu* MenuLayouts = nullptr;
    QAction* MenuNewLayout = nullptr;
    QAction* MenuOpenLayout = nullptr;
    QAction* MenuSaveLayout = nullptr;
    QAction* MenuSaveAsLayout = nullptr;
    QMenu* MenuRecordTypes = nullptr;
    QAction* MenuRecordTypeAdd = nullptr;
    QAction* MenuRecordTypeDelete = nullptr;
    QAction* MenuExit = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();
    void removeAllPages();
    RecordTypeEditor* addPage();
    void clearMarks();

    QString layoutFileName_;
    QString programFolder_;
    bool modified_ = false;
};

} // namespace lindrel
