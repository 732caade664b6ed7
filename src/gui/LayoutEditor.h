// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace lindrel {

class RecordTypeEditor;

// The layout editor window ("Form3"): the header of a layout and up to ten
// record types, one page and one record type editor each, read from and
// saved to layout files. Every way of closing it (Esc, the close box, Exit,
// and the program's Exit while it is hidden) asks first when there are
// unsaved changes. Controls keep the names of the window's design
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
    void saveLayout();
    void saveLayoutAs();
    void addRecordType();
    void deleteRecordType();
    void locateDataFile();
    void markModified();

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
    QLabel* recordTypesLabel_ = nullptr;
    QTabWidget* recordTypeTabs_ = nullptr;

    QMenu* layoutsMenu_ = nullptr;
    QAction* newAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QMenu* recordTypesMenu_ = nullptr;
    QAction* addRecordTypeAction_ = nullptr;
    QAction* deleteRecordTypeAction_ = nullptr;
    QAction* exitAction_ = nullptr;
};

} // namespace lindrel
