// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <QTableWidget>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lindrel {

class RecordTypeEditor;

// The field grid of a record type's editor ("sgLayout"): column 0 shows the
// row number and can never become the current cell; every other cell is
// edited in place, and the editor hears of every change of the text as it is
// typed.
class FieldGrid final : public QTableWidget {
    Q_OBJECT
  public:
    explicit FieldGrid(QWidget* parent);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The editor of one record type: its description, its condition (a field
// and the value it must hold) and the grid of its field rows ("N.", "Field
// Name", "Type", "Width", "Dec.", "Description", "Picture"). A row with a
// COBOL picture takes its Type, Width and Dec from it, read-only; a row
// without one is a field of text, as before. The layout editor keeps one
// on each of its pages, named "fType<page index>". Every edit marks the
// record type changed; adding, inserting and deleting rows leave the mark as
// it is. Controls keep the names of the window's design ("sgLayout",
// "EditDescription", "ComboConditionField"...), by which tests find them.
class RecordTypeEditor final : public QWidget {
    Q_OBJECT
  public:
    explicit RecordTypeEditor(QWidget* page);

    // Prepares a new editor for the user: column titles, captions, the first
    // field's name as the current cell, and the changed mark cleared.
    void prepareForEditing();

    // Shows a record type as the layout file reader gave it: the condition
    // list holds the field names, with the stored condition row selected.
    // Marks the record type changed, as any change of the texts does.
    void loadRecordType(const RecordType& recordType);
    // The record type as the editor holds it; the condition field is the
    // chosen entry's text, empty when none is chosen.
    RecordType recordType() const;

    // Puts the editor's controls into the window's Tab order right after
    // `previous`: the grid, the description, the condition list, the
    // condition value (the buttons are no tab stops). Answers the last.
    QWidget* chainTabOrder(QWidget* previous);

    // The record type's number in its layout (from 1), which messages about
    // its fields name.
    void setRecordTypeNumber(int number) { number_ = number; }

    // Whether the record type was changed since it was loaded or saved.
    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

    // The text of a cell changed in its editor (each keystroke, and once more
    // when the editor closes): stores and answers the text to keep. In the
    // Type column the text is put in upper case, and anything but empty, C,
    // N or D is refused with the message "Valid field types:..." and emptied.
    QString storeCellText(int row, int column, const QString& text);
    // A picture typed in row `row`, stored when its cell's editor closes: a
    // readable one fills the row's Type, Width and Dec and locks them; an
    // empty one unlocks them and keeps their texts. A picture that cannot be
    // read is refused with the message "Field <name> of record type <k>:
    // cannot read the picture "<picture>"" in the error box, and the cell
    // keeps what it held. Answers whether the picture was taken.
    bool storePicture(int row, const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void addField();
    void insertField();
    void deleteField();
    void markChanged();

  private:
    void createControls();
    // Refills the condition list as the user enters it: an empty entry, then
    // every field row's name; the choice stays when the list still holds it.
    void refillConditionList();
    void setRowCount(int rows);
    void numberRows(int from);
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // Makes the Type, Width and Dec cells of a row read-only (a row with a
    // picture) or editable again.
    void lockPictureCells(int row, bool locked);

    FieldGrid* fieldGrid_ = nullptr;
    QFrame* descriptionPanel_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QLineEdit* descriptionEdit_ = nullptr;
    QFrame* conditionPanel_ = nullptr;
    QLabel* conditionLabel_ = nullptr;
    QComboBox* conditionFieldCombo_ = nullptr;
    QLabel* equalsLabel_ = nullptr;
    QLineEdit* conditionValueEdit_ = nullptr;
    QPushButton* addFieldButton_ = nullptr;
    QPushButton* insertFieldButton_ = nullptr;
    QPushButton* deleteFieldButton_ = nullptr;

    bool changed_ = false;
    int number_ = 1;
};

} // namespace lindrel
