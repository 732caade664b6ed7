// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QMainWindow;
class QSettings;
class QSplitter;

namespace lindrel {

// The program's settings, where it remembers the user's window between runs:
// ~/.config/lindrel/lindrel.conf (the desktop's usual place, under
// $XDG_CONFIG_HOME when set). None (nothing is read or written) when the
// environment sets LINDREL_NO_SETTINGS=1 or Qt Test's test mode is on, unless
// a test chose a file with useSettingsFile.
std::unique_ptr<QSettings> openSettings();

// For tests: the program remembers in the settings file at `path` whatever
// the environment says; an empty path goes back to the rules above.
void useSettingsFile(const QString& path);

// The main window's size at its first start on a screen whose free area is
// `available`: four fifths of it each way, at most 1400x1000, never below
// `minimum`.
QSize startSize(const QSize& available, const QSize& minimum);

// What the window opens at start. The command line wins: a layout it names
// is chosen and offers its default data file when no data file is named
// with it; a data file it names alone opens with the remembered layout. With
// nothing named, the remembered layout and data file open, without the
// question. A remembered file that no longer exists is left out.
struct StartChoice {
    QString layoutPath;
    QString dataPath;
    bool offerDefaultDataFile = false;
};
StartChoice startChoice(const QString& layoutPath, const QString& dataPath,
                        const QString& rememberedLayout, const QString& rememberedData);

// The widths the user gave the columns of the records table for `key` (its
// layout and record type), by column name; empty when none are remembered.
QVariantMap rememberedColumnWidths(const QString& key);
void rememberColumnWidths(const QString& key, const QVariantMap& widths);

// The where-expressions last applied in the main window, the latest first;
// empty when none are remembered.
QStringList recentWhereExpressions();
void rememberWhereExpressions(const QStringList& expressions);

// Remembers the main window between runs: its size, place and state, the
// splitter's sizes, the Problems panel's height, the View menu's toggles and
// the last layout chosen. Finds the window's parts by their object names
// ("splitter", "ProblemsPanel", "MenuFieldColours", "MenuRuler").
class WindowSettings final : public QObject {
    Q_OBJECT
  public:
    explicit WindowSettings(QMainWindow* window);

    // Before the window first shows: its start size on its screen, then the
    // View toggles and the size, place and state it had when it last
    // closed. Answers whether a place was restored, which the window then
    // keeps rather than being centred.
    bool restoreWindow();
    // Once the window shows: the splitter's remembered sizes, when there are
    // any (else it keeps the sizes it has).
    void restoreSplitter();
    // The height for the Problems panel when it opens in `room` pixels: the
    // height it had last, or a third of the room.
    int problemsHeight(int room) const;

    // The layout last chosen (its path), and its choice.
    QString lastLayout() const;
    void setLastLayout(const QString& path);

    // When the window closes: its size, place and state, the splitter's sizes
    // and the Problems panel's height.
    void save();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSplitter* splitter() const;
    QWidget* problemsPanel() const;
    void saveSplitter();

    QMainWindow* window_;
    int problemsHeight_ = 0;
};

} // namespace lindrel
