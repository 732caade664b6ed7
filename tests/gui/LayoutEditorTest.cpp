#include "ScriptedDialogs.h"
#include "TestUtil.h"

#include "LayoutEditor.h"
#include "LayoutFolders.h"
#include "MainWindow.h"
#include "RecordTypeEditor.h"
#include "TextPane.h"
#include "Widgets.h"
#include "layout/LayoutFile.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace lindrel;
using lindrel::test::ScriptedDialogs;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

const QString kTypeMessage =
    QStringLiteral("info: Valid field types:\n\nC = Character\nN = Numeric\nD = Date");

} // namespace

class LayoutEditorTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<LayoutEditor> editor;

    RecordTypeEditor* addRecordType()
    {
        editor->MenuRecordTypeAdd->trigger();
        return editor->frame(editor->pcRecordTypes->count() - 1);
    }

    QString cell(RecordTypeEditor* f, int row, int column)
    {
        QTableWidgetItem* item = f->sgLayout->item(row, column);
        return item ? item->text() : QString();
    }

    // Types into the current cell of the grid as a user does: the first key
    // opens the cell's editor, the rest go to whatever has the focus.
    void typeInCell(RecordTypeEditor* f, int row, int column, const QString& keys)
    {
        f->sgLayout->setFocus();
        f->sgLayout->setCurrentCell(row, column);
        for (QChar c : keys) {
            QWidget* target =
                QApplication::focusWidget() ? QApplication::focusWidget() : f->sgLayout;
            QTest::keyClick(target, c.toLatin1());
        }
    }

    // Closes the cell's editor, as moving to another cell does.
    void leaveCell(RecordTypeEditor* f)
    {
        if (QWidget* w = QApplication::focusWidget(); w && w != f->sgLayout)
            QTest::keyClick(w, Qt::Key_Return);
    }

    void names(RecordTypeEditor* f, const QStringList& list)
    {
        while (f->sgLayout->rowCount() < list.size())
            f->BitBtnAddFieldClick();
        for (int r = 0; r < list.size(); ++r)
            f->sgLayout->setItem(r, 1, new QTableWidgetItem(list[r]));
    }

  private slots:
    void init()
    {
        dir = std::make_unique<TempDir>();
        dialogs = std::make_unique<ScriptedDialogs>();
        editor = std::make_unique<LayoutEditor>();
        editor->MenuNewLayoutClick();
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }

    void cleanup()
    {
        editor.reset();
        dialogs.reset();
        dir.reset();
    }

    void newRecordTypeHasOneEmptyRowAndNoCondition()
    {
        RecordTypeEditor* f = addRecordType();
        QCOMPARE(editor->pcRecordTypes->tabText(0), QStringLiteral("Type1"));
        QCOMPARE(f->objectName(), QStringLiteral("fType0"));
        QVERIFY(f->isVisible());
        QCOMPARE(f->sgLayout->rowCount(), 1);
        QCOMPARE(f->sgLayout->horizontalHeaderItem(1)->text(), QStringLiteral("Field Name"));
        QCOMPARE(f->ComboConditionField->count(), 0);
        QCOMPARE(f->ComboConditionField->currentIndex(), -1);
        QCOMPARE(f->sgLayout->currentColumn(), 1);
        QCOMPARE(f->changedMark(), 0);
    }

    void typeColumnTakesOneOfCND_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("messages");
        QTest::newRow("c") << "c"
                           << "C" << 0;
        QTest::newRow("x") << "x"
                           << "" << 1;
        QTest::newRow("C then N") << "CN"
                                  << "" << 1;
        QTest::newRow("d") << "d"
                           << "D" << 0;
    }
    void typeColumnTakesOneOfCND()
    {
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(int, messages);
        RecordTypeEditor* f = addRecordType();
        typeInCell(f, 0, 2, keys);
        QCOMPARE(cell(f, 0, 2), stored);
        leaveCell(f);
        QCOMPARE(cell(f, 0, 2), stored);
        QCOMPARE(dialogs->take(), QStringList(messages, kTypeMessage));
        QCOMPARE(f->changedMark(), 1);
    }

    void deletingTheTypeLetterShowsNoMessage()
    {
        RecordTypeEditor* f = addRecordType();
        typeInCell(f, 0, 2, QStringLiteral("n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        leaveCell(f);
        QCOMPARE(cell(f, 0, 2), QString());
        QVERIFY(dialogs->take().isEmpty());
    }

    void insertAndDeleteMoveWholeRows()
    {
        RecordTypeEditor* f = addRecordType();
        names(f, {"A", "B", "C"});
        f->sgLayout->setItem(1, 3, new QTableWidgetItem(QStringLiteral("5")));
        f->sgLayout->setCurrentCell(1, 1);
        QTest::mouseClick(f->BitBtnInsertField, Qt::LeftButton);
        QCOMPARE(f->sgLayout->rowCount(), 4);
        QCOMPARE(cell(f, 1, 1), QString());
        QCOMPARE(cell(f, 2, 1), QStringLiteral("B"));
        QCOMPARE(cell(f, 2, 3), QStringLiteral("5"));
        QCOMPARE(cell(f, 3, 0), QStringLiteral("4"));
        QCOMPARE(f->sgLayout->currentRow(), 1);

        QTest::mouseClick(f->BitBtnDeleteField, Qt::LeftButton); // the empty row
        QTest::mouseClick(f->BitBtnDeleteField, Qt::LeftButton); // B
        QCOMPARE(f->sgLayout->rowCount(), 2);
        QCOMPARE(cell(f, 1, 1), QStringLiteral("C"));
        QCOMPARE(cell(f, 1, 0), QStringLiteral("2"));
        f->sgLayout->setCurrentCell(1, 1);
        QTest::mouseClick(f->BitBtnDeleteField, Qt::LeftButton);
        QCOMPARE(f->sgLayout->currentRow(), 0);
        QTest::mouseClick(f->BitBtnDeleteField, Qt::LeftButton); // the last row stays
        QCOMPARE(f->sgLayout->rowCount(), 1);
        QCOMPARE(cell(f, 0, 1), QStringLiteral("A"));
        QCOMPARE(f->changedMark(), 0);
    }

    void insertOnARecordTypeWithoutRowsAddsRowOne()
    {
        const std::string path = dir->file("empty.ldf");
        writeFile(path, "[Master]\r\nRecordTypeCount=1\r\nRecordType001-FieldCount=0\r\n");
        dialogs->files = {q(path)};
        editor->MenuOpenLayout->trigger();
        RecordTypeEditor* f = editor->frame(0);
        QCOMPARE(f->sgLayout->rowCount(), 0);
        f->BitBtnDeleteFieldClick();
        QCOMPARE(f->sgLayout->rowCount(), 0);
        f->BitBtnInsertFieldClick();
        QCOMPARE(f->sgLayout->rowCount(), 1);
        QCOMPARE(cell(f, 0, 0), QStringLiteral("1"));
    }

    void addFieldKeepsTheColumnAndColumnZeroIsNeverCurrent()
    {
        RecordTypeEditor* f = addRecordType();
        names(f, {"A", "B", "C"});
        f->sgLayout->setCurrentCell(0, 3);
        QTest::mouseClick(f->BitBtnAddField, Qt::LeftButton);
        QCOMPARE(f->sgLayout->currentRow(), 3);
        QCOMPARE(f->sgLayout->currentColumn(), 3);
        const QRect numberCell = f->sgLayout->visualRect(f->sgLayout->model()->index(1, 0));
        QTest::mouseClick(f->sgLayout->viewport(), Qt::LeftButton, {}, numberCell.center());
        QCOMPARE(f->sgLayout->currentRow(), 3);
        QCOMPARE(f->sgLayout->currentColumn(), 3);
        f->sgLayout->setCurrentCell(2, 1);
        QTest::keyClick(f->sgLayout, Qt::Key_Left);
        QCOMPARE(f->sgLayout->currentColumn(), 1);
    }

    void enteringTheConditionListRefillsIt()
    {
        RecordTypeEditor* f = addRecordType();
        names(f, {"CODE", "", "CODE", "NAME"});
        f->ComboConditionField->setFocus();
        QStringList entries;
        for (int i = 0; i < f->ComboConditionField->count(); ++i)
            entries << f->ComboConditionField->itemText(i);
        QCOMPARE(entries, (QStringList{"", "CODE", "", "CODE", "NAME"}));
        QCOMPARE(f->ComboConditionField->currentIndex(), -1);
        QCOMPARE(f->changedMark(), 0);
        f->ComboConditionField->setCurrentIndex(4);
        emit f->ComboConditionField->activated(4);
        QCOMPARE(f->changedMark(), 1);
        QCOMPARE(f->recordType().conditionField, std::string("NAME"));
    }

    void restoringSelectsTheLastRowOfTheStoredName_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("NAME") << QStringList{"CODE", "NAME", "DATE"} << "NAME" << 1;
        QTest::newRow("lower case") << QStringList{"CODE", "NAME", "DATE"} << "name" << 0;
        QTest::newRow("empty") << QStringList{"CODE", "NAME", "DATE"} << "" << 0;
        QTest::newRow("repeated") << QStringList{"CODE", "CODE"} << "CODE" << 1;
    }
    void restoringSelectsTheLastRowOfTheStoredName()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, stored);
        QFETCH(int, selected);
        RecordTypeEditor* f = addRecordType();
        names(f, rows);
        f->RestoreConditionField(stored.toStdString());
        QCOMPARE(f->ComboConditionField->count(), rows.size());
        QCOMPARE(f->ComboConditionField->currentIndex(), selected);
    }

    void editsMarkTheRecordTypeChanged()
    {
        RecordTypeEditor* f = addRecordType();
        QTest::keyClicks(f->EditDescription, QStringLiteral("Header"));
        QCOMPARE(f->changedMark(), 1);
        f->setChangedMark(0);
        QTest::keyClicks(f->EditConditionValue, QStringLiteral("H"));
        QCOMPARE(f->changedMark(), 1);
        f->setChangedMark(0);
        typeInCell(f, 0, 3, QStringLiteral("12"));
        leaveCell(f);
        QCOMPARE(cell(f, 0, 3), QStringLiteral("12"));
        QCOMPARE(f->changedMark(), 1);
    }

    void pastedTextKeepsItsFirstLine()
    {
        RecordTypeEditor* f = addRecordType();
        f->EditDescription->setFocus();
        f->EditDescription->insert(QStringLiteral("first\nsecond"));
        QCOMPARE(f->EditDescription->text(), QStringLiteral("first"));
        editor->EditLayoutTitle->insert(QStringLiteral("one\r\ntwo"));
        QCOMPARE(editor->EditLayoutTitle->text(), QStringLiteral("one"));
    }

    void addStopsAtTenRecordTypes()
    {
        for (int i = 0; i < 10; ++i)
            addRecordType();
        QCOMPARE(editor->pcRecordTypes->tabText(9), QStringLiteral("Type10"));
        QVERIFY(dialogs->take().isEmpty());
        editor->MenuRecordTypeAdd->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: Max 10 Record Types"});
        QCOMPARE(editor->pcRecordTypes->count(), 10);
    }

    void deleteRenumbersThePagesAfterIt()
    {
        editor->MenuRecordTypeDelete->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: No record type to delete"});
        for (const char* d : {"One", "Two", "Three"})
            addRecordType()->EditDescription->setText(QString::fromLatin1(d));
        editor->pcRecordTypes->setCurrentIndex(1);
        editor->MenuRecordTypeDelete->trigger();
        QCOMPARE(editor->pcRecordTypes->count(), 2);
        QCOMPARE(editor->pcRecordTypes->tabText(1), QStringLiteral("Type2"));
        QCOMPARE(editor->frame(1)->EditDescription->text(), QStringLiteral("Three"));
        QCOMPARE(editor->pcRecordTypes->currentIndex(), 1);
        editor->MenuRecordTypeDelete->trigger();
        QCOMPARE(editor->pcRecordTypes->currentIndex(), 0);
        editor->MenuRecordTypeDelete->trigger();
        QCOMPARE(editor->pcRecordTypes->count(), 0);
    }

    void closeAsksOnlyAfterUnsavedEdits()
    {
        RecordTypeEditor* f = addRecordType();
        f->BitBtnAddFieldClick();
        editor->close();
        QVERIFY(dialogs->take().isEmpty()); // adding rows and types changes nothing
        QVERIFY(!editor->isVisible());

        editor->show();
        f = editor->frame(0);
        typeInCell(f, 0, 1, QStringLiteral("K"));
        leaveCell(f);
        editor->close();
        QCOMPARE(dialogs->take(), QStringList{"question: Exit without saving changes?"});
        QVERIFY(editor->isVisible());
        QCOMPARE(cell(f, 0, 1), QStringLiteral("K"));

        const QString path = q(dir->file("saved.ldf"));
        dialogs->files = {path};
        editor->MenuSaveLayout->trigger(); // never named: Save as...
        QCOMPARE(editor->layoutFileName(), path);
        QVERIFY(std::filesystem::exists(path.toStdString()));
        editor->close();
        QVERIFY(dialogs->take().isEmpty());

        editor->show();
        dialogs->files = {path};
        editor->MenuOpenLayout->trigger();
        QCOMPARE(editor->pcRecordTypes->count(), 1);
        editor->MenuExit->trigger();
        QVERIFY(dialogs->take().isEmpty());
    }

    void saveAsAddsTheExtensionAndSavingUnnamedNeedsAChoice()
    {
        addRecordType();
        editor->MenuSaveLayout->trigger(); // cancelled: nothing written anywhere
        QVERIFY(editor->layoutFileName().isEmpty());
        dialogs->files = {q(dir->file("typed"))};
        editor->MenuSaveAsLayout->trigger();
        QCOMPARE(editor->EditFileName->text(), q(dir->file("typed.ldf")));
        QVERIFY(std::filesystem::exists(dir->file("typed.ldf")));
        QVERIFY(!editor->modified());
    }

    void saveAsStartsInTheUsersFolderWhenTheProgramsCannotBeWritten()
    {
        addRecordType();
        editor->setProgramFolder(q(dir->path()));
        editor->MenuSaveAsLayout->trigger();
        QCOMPARE(dialogs->dialogs.back().folder, QDir::currentPath());
        editor->setProgramFolder(q(dir->file("missing")));
        editor->MenuSaveAsLayout->trigger();
        QCOMPARE(dialogs->dialogs.back().folder, userLayoutFolderPath());
        QVERIFY(userLayoutFolderPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }

    void failedSaveKeepsTheMarks()
    {
        addRecordType()->EditDescription->setText(QStringLiteral("Changed"));
        std::filesystem::create_directory(dir->file("folder.ldf"));
        dialogs->files = {q(dir->file("folder.ldf"))};
        editor->MenuSaveAsLayout->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"error: Unable to write to " + q(dir->file("folder.ldf")) + "."});
        QCOMPARE(editor->frame(0)->changedMark(), 1);
    }

    void failedOpenKeepsWhatWasReadButForgetsTheFile()
    {
        const std::string path = dir->file("bad.ldf");
        writeFile(path, "[Master]\r\nLayoutTitle=Bad\r\nRecordTypeCount=2\r\n"
                        "RecordType001-Description=First\r\nRecordType001-FieldCount=1\r\n"
                        "RecordType002-Description=Second\r\nRecordType002-FieldCount=x\r\n");
        dialogs->files = {q(path)};
        editor->MenuOpenLayout->trigger();
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        QCOMPARE(editor->pcRecordTypes->count(), 2);
        QCOMPARE(editor->EditLayoutTitle->text(), QStringLiteral("Bad"));
        QVERIFY(editor->layoutFileName().isEmpty());
        dialogs->files = {};
        editor->MenuSaveLayout->trigger(); // asks where, rather than overwrite bad.ldf
        QCOMPARE(dialogs->dialogs.back().save, true);
    }

    void layoutMadeInTheEditorIsReadByTheViewer()
    {
        editor->EditLayoutTitle->setText(QStringLiteral("Made here"));
        RecordTypeEditor* f = addRecordType();
        f->EditDescription->setText(QStringLiteral("Only"));
        names(f, {"Kind", "Amount"});
        f->sgLayout->setItem(0, 3, new QTableWidgetItem(QStringLiteral("1")));
        f->sgLayout->setItem(1, 2, new QTableWidgetItem(QStringLiteral("N")));
        f->sgLayout->setItem(1, 3, new QTableWidgetItem(QStringLiteral("5")));
        f->sgLayout->setItem(1, 4, new QTableWidgetItem(QStringLiteral("2")));
        f->ComboConditionField->setFocus();
        f->ComboConditionField->setCurrentIndex(1);
        f->EditConditionValue->setText(QStringLiteral("K"));
        dialogs->files = {q(dir->file("made.ldf"))};
        editor->MenuSaveAsLayout->trigger();
        editor->close();

        writeFile(dir->file("made.txt"), "K12345\r\n");
        MainWindow viewer(q(dir->path()));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        auto* layouts = named<QComboBox>(&viewer, "ComboBox1");
        QTRY_COMPARE(layouts->count(), 1);
        QCOMPARE(layouts->itemText(0), QStringLiteral("Made here"));
        layouts->setCurrentIndex(0);
        emit layouts->activated(0);
        dialogs->files = {q(dir->file("made.txt"))};
        QTest::mouseClick(named<QPushButton>(&viewer, "BitBtnLoadTXT"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !viewer.jobRunning(); }));
        QCOMPARE(named<QLineEdit>(&viewer, "EditRecordType")->text(), QStringLiteral("Only"));
        QCOMPARE(named<QTableWidget>(&viewer, "sgCampos")->item(1, 2)->text(),
                 QStringLiteral("123.45"));
        QCOMPARE(viewer.recordTypes()[0].conditionField, std::string("Kind"));
    }
};

QTEST_MAIN(LayoutEditorTest)
#include "LayoutEditorTest.moc"
