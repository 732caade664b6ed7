// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/DataText.h"
#include "layout/Layout.h"
#include "mainframe/CheckedLayout.h"
#include "where/WhereExpression.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableWidget;

namespace lindrel {

class FindBar;
class HexRows;
class BackgroundRunner;
struct DetailRow;
class ProblemsPanel;
class TextPane;

// The records of the loaded data file, as the main window shows them under
// its header rows: the text pane of the lines the record filter lets through,
// with its find bar; the Problems panel that Check All Lines opens; and the
// caret line's record, its count, record type and field table. The panes are
// stacked in one splitter, which further views of the same records join.
//
// Loading a data file and applying the record filter run through the
// window's runner as busy jobs; while either runs, the pane shows the lines as they arrive.
class RecordView final : public QWidget {
    Q_OBJECT
  public:
    // `runner`: the window's runner, which outlives the view's work.
    explicit RecordView(BackgroundRunner& runner, QWidget* parent = nullptr);
    ~RecordView() override;

    TextPane* textPane() const { return textPane_; }
    ProblemsPanel* problemsPanel() const { return problemsPanel_; }
    // The whole text of the loaded data file (while it loads, what has been
    // read so far).
    const std::shared_ptr<const DataText>& loadedText() const { return loadedText_; }
    // The active layout, by whose record types lines are classified, shaded
    // and cut into fields; one without record types before the first.
    const std::shared_ptr<const CheckedLayout>& layout() const { return layout_; }
    // Takes the layout's record types. A layout that says how its bytes lie
    // or are decoded (an Encoding, a RecordFormat, pictures) is read by it:
    // files load as its F, V or VB records, the text shows through its code
    // page and the fields show their decoded values. Answers the message of
    // such a layout that cannot be read (its record types then cut plain
    // lines); empty when all is well.
    std::string setLayout(const Layout& layout);
    // True when the loaded data file's records lie otherwise than the
    // layout says, so that the file must be read again.
    bool needsReload() const;
    HexRows* hexRows() const { return hexRows_; }

    // For tests and the benchmark: files are read `pieceBytes` at a time, and
    // `pieceRead`, when set, runs on the reading thread after each piece (a
    // test may pause there, so that a small file loads over many turns of the
    // event loop).
    void setLoadObserver(size_t pieceBytes, std::function<void()> pieceRead);

    // Gives the record the room for the field table's first rows and the
    // rest to the text pane, which also gets what a larger window adds; the
    // window calls it once it is first shown.
    void setStartSizes();
    // The height the Problems panel opens at in `room` pixels (the panel's
    // and the text pane's); a third of the room when none is set.
    void setProblemsHeight(std::function<int(int room)> height)
    {
        problemsHeight_ = std::move(height);
    }

    // Reads the data file at `path` in the background, showing its lines in
    // the pane as they arrive; then runs `then`. On failure the loaded text
    // is empty, the pane shows again what it showed before, and the error is
    // shown; a cancelled load ends the same way without a message. A V or VB
    // file with a bad record descriptor keeps the records before it, then
    // runs `then`, and the error box tells where it went wrong. False, with
    // nothing done, while another job runs.
    bool loadDataFile(const QString& path, std::function<void()> then);
    // Fills the pane with the lines that record filter item `filterItem` lets
    // through (0: every line; n: the lines of record type n-1, found in the
    // background and appearing as they are found), and of those the records
    // the where-expression selects when one is set, then runs `then`. On
    // failure the pane is empty and the error is shown. False, with nothing
    // done, while another job runs.
    bool applyRecordFilter(int filterItem, std::function<void()> then);
    // The where-expression that applyRecordFilter narrows the record
    // filter's lines by, bound to the active layout; null for none. Taken at
    // the next applyRecordFilter. One bound to another layout than the
    // active one is not applied.
    void setWhere(std::shared_ptr<const WhereFilter> where) { where_ = std::move(where); }
    const std::shared_ptr<const WhereFilter>& where() const { return where_; }
    // The condition that selects records with the caret's field's value
    // (see whereCondition); empty when the caret is on no field. Throws
    // Error when the field's width is not a whole number.
    QString caretCondition() const;
    // After a load: record filter item `filterItem` and the where-expression,
    // then the caret line's record. Under "No Filter" the pane already shows the whole text and
    // keeps its caret.
    void showLoadedFile(int filterItem);

    // Shows the caret line's count, record type and fields. Throws Error when
    // the line's record cannot be cut; the rows cut until then show.
    void showCurrentRecord();
    // The data file was cut short underneath the view: the error box tells
    // the user, the pane keeping its last lines meanwhile; then the view lets
    // go of the file as after a failed load.
    void dropChangedDataFile();
    // Puts the caret on pane line `line` (from 0) and shows its record.
    void moveCaretToLine(qsizetype line);

    void copySelection();
    void openFindBar();
    void findNext();
    void findPrevious();
    // Asks for a line number and puts the caret on that line.
    void goToLine();

    // Adds the Edit menu's actions on the records: Copy ("MenuCopy"), Find...
    // ("MenuFind"), Find Next ("MenuFindNext"), Find Previous
    // ("MenuFindPrevious") and Go to Line... ("MenuGoToLine").
    void addEditActions(QMenu* menu);
    // Adds the View menu's toggles of how the records show: "Field Colours"
    // ("MenuFieldColours") and "Ruler" ("MenuRuler"), checkable and on; "Hex"
    // ("MenuHex", Ctrl+Shift+H), checkable and off, which shows the hex rows.
    void addViewActions(QMenu* menu);

    // Validate Data: checks every line of the pane and tells the result in a
    // box.
    void validateData();
    // Opens the Problems panel when it is closed and checks every line of the
    // pane there.
    void checkAllLines();
    void chooseNextProblem();
    void choosePreviousProblem();

  signals:
    // The pane's lines are about to change (a new record filter, file or
    // layout); whatever views them lets go of them now.
    void linesChanging();
    // The pane shows its new lines.
    void linesChanged();
    // A note for the status bar's first panel (a search that went round);
    // empty clears it.
    void statusNote(const QString& text);
    // Where the caret stands: line, column and the field under it.
    void caretDescribed(const QString& text);

  private slots:
    // Leaving the pane for another control selects the caret's character,
    // so that the caret stays in sight.
    void selectCaretCharacter();
    // Describes the caret's line, column and field and selects that field's
    // row in the field table.
    void followCaret();
    // Marks the characters of the field table's current row in the current
    // line.
    void showChosenField();

  private:
    void createControls();
    // Selects the next (or previous) match of the find bar's text, from the
    // selection, going round the pane's end; tells in the bar when there is
    // none and in the status bar when the search went round.
    void find(bool forward);
    // A detail row's value as the field grid shows it.
    QString shownValue(const DetailRow& row) const;

    BackgroundRunner& runner_;
    QSplitter* splitter_ = nullptr;
    TextPane* textPane_ = nullptr;
    FindBar* findBar_ = nullptr;
    HexRows* hexRows_ = nullptr;
    ProblemsPanel* problemsPanel_ = nullptr;
    QLabel* recordCountLabel_ = nullptr;
    QLineEdit* recordCountEdit_ = nullptr;
    QLabel* recordTypeLabel_ = nullptr;
    QLineEdit* recordTypeEdit_ = nullptr;
    QTableWidget* fieldTable_ = nullptr;
    // Set while the caret selects a row of the field table, which must not
    // mark the field in the line then.
    bool followingCaret_ = false;

    std::shared_ptr<const CheckedLayout> layout_ = std::make_shared<const CheckedLayout>();
    std::shared_ptr<const DataText> loadedText_;
    std::shared_ptr<const WhereFilter> where_;
    size_t loadPieceBytes_ = size_t(1) << 20;
    std::function<void()> pieceRead_;
    std::function<int(int)> problemsHeight_;
};

} // namespace lindrel
