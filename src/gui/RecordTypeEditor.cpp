// SPDX-License-Identifier: Apache-2.0
#include "RecordTypeEditor.h"

#include "ControlLayout.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "Dialogs.h"
#include "OneLineEdit.h"
#include "layout/Picture.h"
#include "text/Messages.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace lindrel {
namespace {

constexpr int kColumns = 7;
constexpr int kTypeColumn = 2;
constexpr int kWidthColumn = 3;
constexpr int kDecimalsColumn = 4;
constexpr int kPictureColumn = 6;
// Design widths of the grid's columns; a column is widened when its title
// needs more room, and the last one takes what is left.
constexpr int kColumnWidths[kColumns] = {24, 182, 29, 29, 26, 90, 117};
// The name cell of a row keeps the row's DependsOn text (a table element's
// count field and number), which the grid does not show, under this role.
constexpr int kDependsOnRole = Qt::UserRole + 1;
// Design widths of the controls.
constexpr int kPanelWidth = 381;
constexpr int kPanelLabelWidth = 71;
constexpr int kButtonWidth = 95;

// Every keystroke in a cell's editor reaches the record type's editor at
// once, which may change the text (the type column) before it is stored. A
// picture is read only once the cell's editor closes: half typed, it is no
// picture yet.
//
// Storing a text may show a message box. While it is open the cell's editor
// loses the focus to the box; that must neither store the text a second time
// (a second message) nor close the cell's editor under the keystroke that is
// still being handled. The editor stays open and gets the focus back when
// the box closes.
class CellDelegate final : public QStyledItemDelegate {
  public:
    explicit CellDelegate(RecordTypeEditor* owner) : QStyledItemDelegate(owner), owner_(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        const int row = index.row(), column = index.column();
        if (column == kPictureColumn)
            return editor;
        connect(editor, &QLineEdit::textEdited, editor,
                [this, editor, row, column](const QString& typed) {
                    const QPointer<QLineEdit> alive(editor);
                    const QString kept = store(row, column, firstLine(typed));
                    if (alive && kept != alive->text())
                        alive->setText(kept);
                });
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Closing the editor stores its text once more; an editor opened
        // and closed without a change changes nothing.
        auto* line = static_cast<QLineEdit*>(editor);
        if (storing_ || line->text() == model->data(index).toString())
            return;
        if (index.column() == kPictureColumn) {
            const QPointer<QLineEdit> alive(line);
            storing_ = true;
            const bool taken = owner_->storePicture(index.row(), firstLine(line->text()));
            storing_ = false;
            // A refused picture leaves the cell as it was, also in its editor.
            if (!taken && alive)
                alive->setText(model->data(index).toString());
            return;
        }
        store(index.row(), index.column(), line->text());
    }

  protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (storing_ && event->type() == QEvent::FocusOut)
            return false;
        return QStyledItemDelegate::eventFilter(editor, event);
    }

  private:
    QString store(int row, int column, const QString& text) const
    {
        const bool outer = !storing_;
        storing_ = true;
        QString kept = owner_->storeCellText(row, column, text);
        if (outer)
            storing_ = false;
        return kept;
    }

    RecordTypeEditor* owner_;
    mutable bool storing_ = false;
};

// A panel of the design: a sunken frame around a row of controls.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = created<QFrame>(parent, name);
    p->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(p);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    return p;
}

QLabel* panelLabel(QFrame* panel, const char* name)
{
    auto* label = created<QLabel>(panel, name);
    label->setMinimumWidth(kPanelLabelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Adds `widget` to the row of `panel` at its design width.
template <typename W> W* inPanel(QFrame* panel, W* widget, int width)
{
    widget->setFixedWidth(width);
    panel->layout()->addWidget(widget);
    return widget;
}

} // namespace

FieldGrid::FieldGrid(QWidget* parent) : QTableWidget(parent) {}

bool FieldGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click on the current cell opens its editor at once. Qt would wait
    // for a possible double click first and drop every key typed meanwhile.
    if (trigger == SelectedClicked && selectionModel()->isSelected(index))
        return QTableWidget::edit(index, DoubleClicked, nullptr);
    return QTableWidget::edit(index, trigger, event);
}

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
    createControls();
    setRowCount(1);

    keepOneLine(descriptionEdit_);
    keepOneLine(conditionValueEdit_);
    connect(descriptionEdit_, &QLineEdit::textChanged, this, &RecordTypeEditor::markChanged);
    connect(conditionValueEdit_, &QLineEdit::textChanged, this, &RecordTypeEditor::markChanged);
    connect(conditionFieldCombo_, &QComboBox::activated, this, &RecordTypeEditor::markChanged);
    connect(addFieldButton_, &QPushButton::clicked, this, &RecordTypeEditor::addField);
    connect(insertFieldButton_, &QPushButton::clicked, this, &RecordTypeEditor::insertField);
    connect(deleteFieldButton_, &QPushButton::clicked, this, &RecordTypeEditor::deleteField);
}

void RecordTypeEditor::createControls()
{
    descriptionPanel_ = panel(this, "Panel1");
    descriptionLabel_ = panelLabel(descriptionPanel_, "LabelDescription");
    descriptionEdit_ = created<QLineEdit>(descriptionPanel_, "EditDescription");
    descriptionLabel_->setBuddy(descriptionEdit_);
    descriptionPanel_->layout()->addWidget(descriptionLabel_);
    inPanel(descriptionPanel_, descriptionEdit_, 240);
    static_cast<QHBoxLayout*>(descriptionPanel_->layout())->addStretch(1);

    conditionPanel_ = panel(this, "Panel2");
    conditionLabel_ = panelLabel(conditionPanel_, "LabelCondition");
    conditionFieldCombo_ = created<QComboBox>(conditionPanel_, "ComboConditionField");
    conditionFieldCombo_->installEventFilter(this);
    conditionLabel_->setBuddy(conditionFieldCombo_);
    equalsLabel_ = created<QLabel>(conditionPanel_, "Label3");
    equalsLabel_->setText(QStringLiteral("="));
    equalsLabel_->setAlignment(Qt::AlignCenter);
    conditionValueEdit_ = created<QLineEdit>(conditionPanel_, "EditConditionValue");
    conditionPanel_->layout()->addWidget(conditionLabel_);
    inPanel(conditionPanel_, conditionFieldCombo_, 201);
    inPanel(conditionPanel_, equalsLabel_, 15);
    inPanel(conditionPanel_, conditionValueEdit_, 72);
    static_cast<QHBoxLayout*>(conditionPanel_->layout())->addStretch(1);

    // Both panels as wide as the wider one needs, at least their design width.
    const int panelWidth = std::max(
        {kPanelWidth, descriptionPanel_->sizeHint().width(), conditionPanel_->sizeHint().width()});
    descriptionPanel_->setFixedWidth(panelWidth);
    conditionPanel_->setFixedWidth(panelWidth);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    addFieldButton_ = created<QPushButton>(this, "BitBtnAddField");
    insertFieldButton_ = created<QPushButton>(this, "BitBtnInsertField");
    deleteFieldButton_ = created<QPushButton>(this, "BitBtnDeleteField");
    for (QPushButton* b : {addFieldButton_, insertFieldButton_, deleteFieldButton_}) {
        b->setFocusPolicy(Qt::NoFocus);
        // Return in the window never presses a button.
        b->setAutoDefault(false);
        b->setMinimumWidth(kButtonWidth);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    fieldGrid_ = created<FieldGrid>(this, "sgLayout");
    fieldGrid_->setColumnCount(kColumns);
    for (int c = 0; c < kColumns; ++c)
        fieldGrid_->setColumnWidth(c, kColumnWidths[c]);
    fieldGrid_->horizontalHeader()->setMinimumSectionSize(10);
    fieldGrid_->horizontalHeader()->setStretchLastSection(true);
    fieldGrid_->verticalHeader()->hide();
    fieldGrid_->verticalHeader()->setDefaultSectionSize(fieldGrid_->fontMetrics().height() + 4);
    fieldGrid_->setHorizontalHeaderLabels(QStringList(kColumns, QString()));
    fieldGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    fieldGrid_->setTabKeyNavigation(true);
    fieldGrid_->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    fieldGrid_->setItemDelegate(new CellDelegate(this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 4);
    layout->setSpacing(1);
    layout->addWidget(descriptionPanel_);
    layout->addWidget(conditionPanel_);
    layout->addSpacing(2);
    layout->addLayout(buttons);
    layout->addSpacing(2);
    layout->addWidget(fieldGrid_, 1);
}

QWidget* RecordTypeEditor::chainTabOrder(QWidget* previous)
{
    for (QWidget* next : std::initializer_list<QWidget*>{
             fieldGrid_, descriptionEdit_, conditionFieldCombo_, conditionValueEdit_}) {
        setTabOrder(previous, next);
        previous = next;
    }
    return previous;
}

void RecordTypeEditor::prepareForEditing()
{
    const QStringList titles{QStringLiteral("N."),     QStringLiteral("Field Name"),
                             QStringLiteral("Type"),   QStringLiteral("Width"),
                             QStringLiteral("Dec."),   QStringLiteral("Description"),
                             QStringLiteral("Picture")};
    fieldGrid_->setHorizontalHeaderLabels(titles);
    // Every title reads whole in the window's font.
    QHeaderView* header = fieldGrid_->horizontalHeader();
    for (int c = 0; c + 1 < kColumns; ++c)
        fieldGrid_->setColumnWidth(c, std::max(kColumnWidths[c], header->sectionSizeHint(c)));
    // The last column stretches over what the others leave.
    fieldGrid_->setColumnWidth(kColumns - 1, header->sectionSizeHint(kColumns - 1));
    descriptionLabel_->setText(QStringLiteral("Description:"));
    conditionLabel_->setText(QStringLiteral("Condition:"));
    addFieldButton_->setText(QStringLiteral("Add Field"));
    insertFieldButton_->setText(QStringLiteral("Insert Field"));
    deleteFieldButton_->setText(QStringLiteral("Delete Field"));
    nameForAccessibility({descriptionLabel_, conditionLabel_});
    if (fieldGrid_->rowCount() > 0)
        fieldGrid_->setCurrentCell(0, 1);
    changed_ = false;
}

void RecordTypeEditor::setRowCount(int rows)
{
    const int old = fieldGrid_->rowCount();
    fieldGrid_->setRowCount(rows);
    numberRows(std::min(old, rows));
}

void RecordTypeEditor::numberRows(int from)
{
    const QColor face = palette().color(QPalette::Button);
    for (int r = from; r < fieldGrid_->rowCount(); ++r) {
        QTableWidgetItem* item = fieldGrid_->item(r, 0);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(face);
            fieldGrid_->setItem(r, 0, item);
        }
        item->setText(QString::number(r + 1));
    }
}

QString RecordTypeEditor::cellText(int row, int column) const
{
    const QTableWidgetItem* item = fieldGrid_->item(row, column);
    return item ? item->text() : QString();
}

void RecordTypeEditor::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = fieldGrid_->item(row, column))
        item->setText(text);
    else
        fieldGrid_->setItem(row, column, new QTableWidgetItem(text));
}

void RecordTypeEditor::lockPictureCells(int row, bool locked)
{
    for (int column : {kTypeColumn, kWidthColumn, kDecimalsColumn}) {
        QTableWidgetItem* item = fieldGrid_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            fieldGrid_->setItem(row, column, item);
        }
        Qt::ItemFlags flags = item->flags();
        flags.setFlag(Qt::ItemIsEditable, !locked);
        item->setFlags(flags);
        // Drawn as the picture's, not the user's, to type.
        if (locked)
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        else
            item->setData(Qt::ForegroundRole, QVariant());
    }
}

void RecordTypeEditor::addField()
{
    const int column = std::max(1, fieldGrid_->currentColumn());
    setRowCount(fieldGrid_->rowCount() + 1);
    fieldGrid_->setCurrentCell(fieldGrid_->rowCount() - 1, column);
    fieldGrid_->setFocus();
}

void RecordTypeEditor::insertField()
{
    // Without field rows, Insert adds field row 1.
    const int row = fieldGrid_->rowCount() == 0 ? 0 : std::max(0, fieldGrid_->currentRow());
    const int column = std::max(1, fieldGrid_->currentColumn());
    fieldGrid_->insertRow(row);
    numberRows(row);
    fieldGrid_->setCurrentCell(row, column);
    fieldGrid_->setFocus();
}

void RecordTypeEditor::deleteField()
{
    if (fieldGrid_->rowCount() >= 2) {
        const int row = std::max(0, fieldGrid_->currentRow());
        const int column = std::max(1, fieldGrid_->currentColumn());
        fieldGrid_->removeRow(row);
        numberRows(row);
        fieldGrid_->setCurrentCell(std::min(row, fieldGrid_->rowCount() - 1), column);
    }
    fieldGrid_->setFocus();
}

void RecordTypeEditor::refillConditionList()
{
    const int chosen = conditionFieldCombo_->currentIndex();
    const QString chosenName = chosen < 0 ? QString() : conditionFieldCombo_->currentText();
    conditionFieldCombo_->clear();
    conditionFieldCombo_->addItem(QString());
    for (int r = 0; r < fieldGrid_->rowCount(); ++r)
        conditionFieldCombo_->addItem(cellText(r, 1));
    int kept = -1;
    if (chosen >= 0) {
        kept = chosen < conditionFieldCombo_->count() &&
                       conditionFieldCombo_->itemText(chosen) == chosenName
                   ? chosen
                   : conditionFieldCombo_->findText(chosenName,
                                                    Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    conditionFieldCombo_->setCurrentIndex(kept);
}

void RecordTypeEditor::markChanged()
{
    changed_ = true;
}

QString RecordTypeEditor::storeCellText(int row, int column, const QString& text)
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
    setCellText(row, column, kept);
    changed_ = true;
    return kept;
}

bool RecordTypeEditor::storePicture(int row, const QString& text)
{
    if (trimmed(text).isEmpty()) {
        setCellText(row, kPictureColumn, QString());
        lockPictureCells(row, false);
        changed_ = true;
        return true;
    }
    const std::optional<Picture> picture = parsePicture(toBytes(text));
    if (!picture) {
        showError(this, fromMessage(msg::cannotReadPicture(toBytes(trimmed(cellText(row, 1))),
                                                           size_t(number_), toBytes(text))));
        return false;
    }
    setCellText(row, kPictureColumn, text);
    setCellText(row, kTypeColumn, QString::fromLatin1(picture->fieldType()));
    setCellText(row, kWidthColumn, QString::number(picture->size));
    setCellText(row, kDecimalsColumn, fromBytes(picture->fieldDecimals()));
    lockPictureCells(row, true);
    changed_ = true;
    return true;
}

bool RecordTypeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == conditionFieldCombo_ && event->type() == QEvent::FocusIn) {
        // Only focus from another control enters the list: not the focus
        // that comes back when its own drop-down closes, nor when the
        // window becomes active again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            refillConditionList();
    }
    return QWidget::eventFilter(watched, event);
}

void RecordTypeEditor::loadRecordType(const RecordType& rt)
{
    descriptionEdit_->setText(fromBytes(rt.description));
    setRowCount(int(rt.fields.size()));
    for (int r = 0; r < int(rt.fields.size()); ++r) {
        const FieldRow& f = rt.fields[size_t(r)];
        const std::string* cells[] = {&f.name,     &f.type,        &f.width,
                                      &f.decimals, &f.description, &f.picture};
        for (int c = 1; c < kColumns; ++c)
            setCellText(r, c, fromBytes(*cells[c - 1]));
        fieldGrid_->item(r, 1)->setData(
            kDependsOnRole, f.dependsOn.empty() ? QVariant() : QVariant(fromBytes(f.dependsOn)));
        // The row's texts stay as the file holds them; only the picture
        // cell may change them.
        lockPictureCells(r, !trimmed(fromBytes(f.picture)).isEmpty());
    }
    conditionFieldCombo_->clear();
    for (const FieldRow& row : rt.fields)
        conditionFieldCombo_->addItem(fromBytes(row.name));
    conditionFieldCombo_->setCurrentIndex(rt.conditionRow);
    conditionValueEdit_->setText(fromBytes(rt.conditionValue));
}

RecordType RecordTypeEditor::recordType() const
{
    RecordType rt;
    rt.description = toBytes(descriptionEdit_->text());
    rt.conditionField = conditionFieldCombo_->currentIndex() < 0
                            ? std::string()
                            : toBytes(conditionFieldCombo_->currentText());
    rt.conditionValue = toBytes(conditionValueEdit_->text());
    rt.fields.resize(size_t(fieldGrid_->rowCount()));
    for (int r = 0; r < fieldGrid_->rowCount(); ++r) {
        FieldRow& f = rt.fields[size_t(r)];
        f.name = toBytes(cellText(r, 1));
        f.type = toBytes(cellText(r, 2));
        f.width = toBytes(cellText(r, 3));
        f.decimals = toBytes(cellText(r, 4));
        f.description = toBytes(cellText(r, 5));
        f.picture = toBytes(cellText(r, kPictureColumn));
        if (const QTableWidgetItem* name = fieldGrid_->item(r, 1))
            f.dependsOn = toBytes(name->data(kDependsOnRole).toString());
    }
    return rt;
}

} // namespace lindrel
