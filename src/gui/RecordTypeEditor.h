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

// The field grid of a record type frame: column 0 shows the row number and
// can never become the current cell; every other cell is edited in place,
// and the frame hears of every change of the text as it is typed.
class FieldGrid : public QTableWidget {
    Q_OBJECT
  public:
    explicit FieldGrid(RecordTypeEditor* frame);

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The editor of one record type (TFrameRecordType): description, condition
// field and value, and the grid of field rows ("N.", "Field Name", "Type",
// "Width", "Dec.", "Description"). It marks its record type changed on every
// edit; adding, inserting and deleting rows leave the mark as it is.
class RecordTypeEditor : public QWidget {
    Q_OBJECT
  public:
    explicit RecordTypeEditor(QWidget* page);

    // Titles, captions, the first field's name as the current cell, and the
    // changed mark cleared.
    void InitFrame();
    // Fills the condition list with the field names and selects `row`: the
    // last row named as the stored condition field, else the first.
    void RestoreConditionField(const std::string& storedName);

    // Loads a record type as the layout file reader does.
    void loadRecordType(const RecordType& recordType);
    // The record type the frame holds.
    RecordType recordType() const;

    // The changed mark of the record type: 0 unchanged, 1 changed.
    int changedMark() const { return changedMark_; }
    void setChangedMark(int mark) { changedMark_ = mark; }

    // Handlers.
    void BitBtnAddFieldClick();
    void BitBtnInsertFieldClick();
    void BitBtnDeleteFieldClick();
    void ComboConditionFieldEnter();
    void ComboConditionFieldChange();
    void EditDescriptionChange();
    void EditConditionValueChange();
    // The text of a cell changed in its editor; answers the text to keep.
    QString sgLayoutSetEditText(int row, int column, const QString& text);

    FieldGrid* sgLayout = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* EditDescription = nullptr;
    QLabel* LabelDescription = nullptr;
    QPushButton* BitBtnAddField = nullptr;
    QPushButton* BitBtnInsertField = nullptr;
    QPushButton* BitBtnDeleteField = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* LabelCondition = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboConditionField = nullptr;
    QLineEdit* EditConditionValue = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setRowCount(int rows);
    void numberRows(int from);
    QString cellText(int row, int column) const;

    int changedMark_ = 0;
};

} // namespace lindrel
