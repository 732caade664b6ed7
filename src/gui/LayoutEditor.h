// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace lindrel {

class RecordTypeEditor;

// The layout editor window ("Form3"): the header of a layout and up to ten
// record types, one page and one record type editor each, read from and
// saved to layout files. Besides its texts, the header says how a
// mainframe's records lie in the data: the code page (Encoding, or "text as
// it stands" for a file of text lines) and the record format ("Lines", or F,
// V or VB records, with the record length of F). A layout of text lines
// keeps none of these keys, and saves as it did before they existed. Every way of closing it (Esc,
// the close box, Exit, and the program's Exit while it is hidden) asks first when there are unsaved
// changes. Controls keep the names of the window's design
// ("pcRecordTypes", "EditLayoutTitle", "MenuSaveLayout"...), by which tests
// find them.
class LayoutEditor final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxRecordTypes = 10;

    explicit LayoutEditor(QWidget* parent = nullptr);

    // Starts a new, empty layout, as the Layouts > New command does: no
    // file name, no record types, empty header texts, nothing unsaved.
    // Whatever the editor held is dropped without a question.
    void startNewLayout();

    // The layout as the editor holds it.
    Layout layout() const;
    // Shows `layout` as a new one that was never saved: no file name, and
    // closing asks about the unsaved changes. Whatever the editor held is
    // dropped without a question, as New drops it.
    void startUnsavedLayout(const Layout& layout);
    // Layouts > Import COBOL Copybook...: asks for a copybook and shows the
    // layout it makes as a new, unsaved one, then the import's notes.
    // Answers false, with the editor unchanged, when the user cancels.
    // Throws Error "<file>:<line>: <reason>" for a copybook that cannot be
    // read, and leaves the editor as it was.
    bool importCopybookLayout();
    // The file that Save writes; empty for a layout never saved.
    const QString& layoutFileName() const { return layoutFileName_; }
    // The program's folder, where the sample layouts lie; Save as... starts
    // in the user's layout folder when it cannot be written.
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    // Whether a header text changed since the last New, Open or Save.
    bool modified() const { return modified_; }

    // Closes the window as its close box does, also while it is hidden (the
    // program's Exit asks it so): asks first when there are unsaved changes.
    // Answers whether it may close; when it may not, nothing changes.
    bool confirmAndClose();

    // Esc: runs the close check rather than closing at once.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void openLayout();
    void importCopybook();
    void saveLayout();
    void saveLayoutAs();
    void addRecordType();
    void deleteRecordType();
    void locateDataFile();
    void markModified();
    void chooseRecordFormat();

  private:
    void createControls();
    void createMenu();
    void labelControls();
    // Whether the window may close; asks when there are unsaved changes.
    bool confirmClose();
    // The editor of record type i, found by its name "fType<i>" on page i.
    RecordTypeEditor* recordTypeEditor(int i) const;
    void removeAllPages();
    RecordTypeEditor* addPage();
    // Tab goes from the page control through its record types, then
    // through the header boxes.
    void chainTabOrder();
    void clearMarks();
    // Replaces the pages and the header with those of `layout`.
    void showLayout(const Layout& layout);
    // The header's Encoding and Record format lists show `layout`'s keys; a
    // value the lists do not know is added to its list, so that it is saved
    // as it was.
    void showRecordKeys(const Layout& layout);

    QString layoutFileName_;
    QString programFolder_;
    bool modified_ = false;

    QLabel* layoutFileLabel_ = nullptr;
    QLineEdit* layoutFileEdit_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLineEdit* titleEdit_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QLineEdit* descriptionEdit_ = nullptr;
    QLabel* dataFileLabel_ = nullptr;
    QLineEdit* dataFileEdit_ = nullptr;
    QPushButton* locateButton_ = nullptr;
    QLabel* encodingLabel_ = nullptr;
    QComboBox* encodingCombo_ = nullptr;
    QLabel* recordFormatLabel_ = nullptr;
    QComboBox* recordFormatCombo_ = nullptr;
    QLabel* recordLengthLabel_ = nullptr;
    QLineEdit* recordLengthEdit_ = nullptr;
    // The keys of a mainframe layout that the editor does not show (the
    // record descriptor's byte order and length, the float format): kept
    // from the file and saved as they were.
    Layout keptKeys_;
    QLabel* recordTypesLabel_ = nullptr;
    QTabWidget* recordTypeTabs_ = nullptr;

    QMenu* layoutsMenu_ = nullptr;
    QAction* newAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* importCopybookAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QMenu* recordTypesMenu_ = nullptr;
    QAction* addRecordTypeAction_ = nullptr;
    QAction* deleteRecordTypeAction_ = nullptr;
    QAction* exitAction_ = nullptr;
};

} // namespace lindrel
