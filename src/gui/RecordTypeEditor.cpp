#include "RecordTypeEditor.h"

#include "Dialogs.h"
#include "QtText.h"
#include "Widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace lindrel {
namespace {

constexpr int kColumns = 6;

// Every keystroke in a cell's editor reaches the frame at once, which may
// change the text (the type column) before it is stored.
class CellDelegate final : public QStyledItemDelegate {
  public:
    explicit CellDelegate(RecordTypeEditor* frame) : QStyledItemDelegate(frame), frame_(frame) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        const int row = index.row(), column = index.column();
        connect(editor, &QLineEdit::textEdited, editor,
                [this, editor, row, column](const QString& typed) {
                    const QString kept = frame_->sgLayoutSetEditText(row, column, firstLine(typed));
                    if (kept != editor->text())
                        editor->setText(kept);
                });
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Closing the editor stores its text once more; an editor opened
        // and closed without a change changes nothing.
        auto* line = static_cast<QLineEdit*>(editor);
        if (line->text() != model->data(index).toString())
            frame_->sgLayoutSetEditText(index.row(), index.column(), line->text());
    }

  private:
    RecordTypeEditor* frame_;
};

QFrame* panel(QWidget* parent, QRect place)
{
    auto* p = new QFrame(parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setGeometry(place);
    return p;
}

} // namespace

FieldGrid::FieldGrid(RecordTypeEditor* frame) : QTableWidget(frame) {}

QModelIndex FieldGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (!next.isValid() || next.column() != 0)
        return next;
    // Column 0 is never current: Tab goes on to the next field's name, every
    // other move stays where it is.
    if (action == MoveNext)
        return model()->index(next.row(), 1);
    return currentIndex();
}

void FieldGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.column() == 0) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

RecordTypeEditor::RecordTypeEditor(QWidget* page) : QWidget(page)
{
    resize(532, 357);

    sgLayout = placed<FieldGrid>(this, "sgLayout", {4, 92, 524, 261});
    sgLayout->setColumnCount(kColumns);
    const int widths[kColumns] = {24, 182, 29, 29, 26, 207};
    for (int c = 0; c < kColumns; ++c)
        sgLayout->setColumnWidth(c, widths[c]);
    sgLayout->horizontalHeader()->setMinimumSectionSize(10);
    sgLayout->verticalHeader()->hide();
    sgLayout->verticalHeader()->setDefaultSectionSize(16);
    sgLayout->setHorizontalHeaderLabels(QStringList(kColumns, QString()));
    sgLayout->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLayout->setTabKeyNavigation(true);
    sgLayout->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked);
    sgLayout->setItemDelegate(new CellDelegate(this));
    setRowCount(1);

    Panel1 = panel(this, {4, 3, 381, 32});
    LabelDescription = placed<QLabel>(Panel1, "LabelDescription", {6, 8, 71, 13});
    LabelDescription->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditDescription = placed<QLineEdit>(Panel1, "EditDescription", {84, 5, 240, 21});

    BitBtnAddField = placed<QPushButton>(this, "BitBtnAddField", {4, 70, 95, 19});
    BitBtnInsertField = placed<QPushButton>(this, "BitBtnInsertField", {102, 70, 95, 19});
    BitBtnDeleteField = placed<QPushButton>(this, "BitBtnDeleteField", {200, 70, 95, 19});
    for (QPushButton* b : {BitBtnAddField, BitBtnInsertField, BitBtnDeleteField})
        b->setFocusPolicy(Qt::NoFocus);

    Panel2 = panel(this, {4, 36, 381, 31});
    LabelCondition = placed<QLabel>(Panel2, "LabelCondition", {6, 8, 71, 13});
    LabelCondition->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3 = new QLabel(QStringLiteral("="), Panel2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(284, 8, 15, 13);
    Label3->setAlignment(Qt::AlignCenter);
    ComboConditionField = placed<QComboBox>(Panel2, "ComboConditionField", {83, 5, 201, 21});
    ComboConditionField->installEventFilter(this);
    EditConditionValue = placed<QLineEdit>(Panel2, "EditConditionValue", {300, 5, 72, 21});

    setTabOrder(sgLayout, EditDescription);
    setTabOrder(EditDescription, ComboConditionField);
    setTabOrder(ComboConditionField, EditConditionValue);

    keepOneLine(EditDescription);
    keepOneLine(EditConditionValue);
    connect(EditDescription, &QLineEdit::textChanged, this, [this] { EditDescriptionChange(); });
    connect(EditConditionValue, &QLineEdit::textChanged, this,
            [this] { EditConditionValueChange(); });
    connect(ComboConditionField, &QComboBox::activated, this,
            [this] { ComboConditionFieldChange(); });
    connect(BitBtnAddField, &QPushButton::clicked, this, [this] { BitBtnAddFieldClick(); });
    connect(BitBtnInsertField, &QPushButton::clicked, this, [this] { BitBtnInsertFieldClick(); });
    connect(BitBtnDeleteField, &QPushButton::clicked, this, [this] { BitBtnDeleteFieldClick(); });
}

void RecordTypeEditor::InitFrame()
{
    sgLayout->setHorizontalHeaderLabels({QStringLiteral("N."), QStringLiteral("Field Name"),
                                         QStringLiteral("Type"), QStringLiteral("Width"),
                                         QStringLiteral("Dec."), QStringLiteral("Description")});
    LabelDescription->setText(QStringLiteral("Description:"));
    LabelCondition->setText(QStringLiteral("Condition:"));
    BitBtnAddField->setText(QStringLiteral("Add Field"));
    BitBtnInsertField->setText(QStringLiteral("Insert Field"));
    BitBtnDeleteField->setText(QStringLiteral("Delete Field"));
    if (sgLayout->rowCount() > 0)
        sgLayout->setCurrentCell(0, 1);
    changedMark_ = 0;
}

void RecordTypeEditor::setRowCount(int rows)
{
    const int old = sgLayout->rowCount();
    sgLayout->setRowCount(rows);
    numberRows(std::min(old, rows));
}

void RecordTypeEditor::numberRows(int from)
{
    const QColor face = palette().color(QPalette::Button);
    for (int r = from; r < sgLayout->rowCount(); ++r) {
        QTableWidgetItem* item = sgLayout->item(r, 0);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(face);
            sgLayout->setItem(r, 0, item);
        }
        item->setText(QString::number(r + 1));
    }
}

QString RecordTypeEditor::cellText(int row, int column) const
{
    const QTableWidgetItem* item = sgLayout->item(row, column);
    return item ? item->text() : QString();
}

void RecordTypeEditor::BitBtnAddFieldClick()
{
    const int column = std::max(1, sgLayout->currentColumn());
    setRowCount(sgLayout->rowCount() + 1);
    sgLayout->setCurrentCell(sgLayout->rowCount() - 1, column);
    sgLayout->setFocus();
}

void RecordTypeEditor::BitBtnInsertFieldClick()
{
    // Without field rows, Insert adds field row 1.
    const int row = sgLayout->rowCount() == 0 ? 0 : std::max(0, sgLayout->currentRow());
    const int column = std::max(1, sgLayout->currentColumn());
    sgLayout->insertRow(row);
    numberRows(row);
    sgLayout->setCurrentCell(row, column);
    sgLayout->setFocus();
}

void RecordTypeEditor::BitBtnDeleteFieldClick()
{
    if (sgLayout->rowCount() >= 2) {
        const int row = std::max(0, sgLayout->currentRow());
        const int column = std::max(1, sgLayout->currentColumn());
        sgLayout->removeRow(row);
        numberRows(row);
        sgLayout->setCurrentCell(std::min(row, sgLayout->rowCount() - 1), column);
    }
    sgLayout->setFocus();
}

void RecordTypeEditor::ComboConditionFieldEnter()
{
    ComboConditionField->clear();
    ComboConditionField->addItem(QString());
    for (int r = 0; r < sgLayout->rowCount(); ++r)
        ComboConditionField->addItem(cellText(r, 1));
    ComboConditionField->setCurrentIndex(-1);
}

void RecordTypeEditor::RestoreConditionField(const std::string& storedName)
{
    const RecordType current = recordType();
    ComboConditionField->clear();
    for (const FieldRow& row : current.fields)
        ComboConditionField->addItem(fromBytes(row.name));
    ComboConditionField->setCurrentIndex(restoreConditionRow(current.fields, storedName));
}

void RecordTypeEditor::ComboConditionFieldChange()
{
    changedMark_ = 1;
}

void RecordTypeEditor::EditDescriptionChange()
{
    changedMark_ = 1;
}

void RecordTypeEditor::EditConditionValueChange()
{
    changedMark_ = 1;
}

QString RecordTypeEditor::sgLayoutSetEditText(int row, int column, const QString& text)
{
    QString kept = text;
    if (column == 2) {
        kept = text.toUpper();
        if (!kept.isEmpty() && kept != QLatin1String("C") && kept != QLatin1String("N") &&
            kept != QLatin1String("D")) {
            Dialogs::instance().information(
                this, QStringLiteral("Valid field types:\n\nC = Character\nN = Numeric\nD = Date"));
            kept.clear();
        }
    }
    if (QTableWidgetItem* item = sgLayout->item(row, column))
        item->setText(kept);
    else
        sgLayout->setItem(row, column, new QTableWidgetItem(kept));
    changedMark_ = 1;
    return kept;
}

bool RecordTypeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboConditionField && event->type() == QEvent::FocusIn)
        ComboConditionFieldEnter();
    return QWidget::eventFilter(watched, event);
}

void RecordTypeEditor::loadRecordType(const RecordType& rt)
{
    EditDescription->setText(fromBytes(rt.description));
    setRowCount(int(rt.fields.size()));
    for (int r = 0; r < int(rt.fields.size()); ++r) {
        const FieldRow& f = rt.fields[size_t(r)];
        const std::string* cells[] = {&f.name, &f.type, &f.size, &f.dec, &f.obs};
        for (int c = 1; c < kColumns; ++c) {
            const QString value = fromBytes(*cells[c - 1]);
            if (QTableWidgetItem* item = sgLayout->item(r, c))
                item->setText(value);
            else
                sgLayout->setItem(r, c, new QTableWidgetItem(value));
        }
    }
    ComboConditionField->clear();
    for (const FieldRow& row : rt.fields)
        ComboConditionField->addItem(fromBytes(row.name));
    ComboConditionField->setCurrentIndex(rt.conditionRow);
    EditConditionValue->setText(fromBytes(rt.conditionValue));
}

RecordType RecordTypeEditor::recordType() const
{
    RecordType rt;
    rt.description = toBytes(EditDescription->text());
    rt.conditionField = ComboConditionField->currentIndex() < 0
                            ? std::string()
                            : toBytes(ComboConditionField->currentText());
    rt.conditionValue = toBytes(EditConditionValue->text());
    rt.fields.resize(size_t(sgLayout->rowCount()));
    for (int r = 0; r < sgLayout->rowCount(); ++r) {
        FieldRow& f = rt.fields[size_t(r)];
        f.name = toBytes(cellText(r, 1));
        f.type = toBytes(cellText(r, 2));
        f.size = toBytes(cellText(r, 3));
        f.dec = toBytes(cellText(r, 4));
        f.obs = toBytes(cellText(r, 5));
    }
    return rt;
}

} // namespace lindrel
