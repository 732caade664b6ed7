// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WindowSettings.h"

#include <QObject>
#include <QString>

class QMainWindow;
class QMenu;

namespace lindrel {

class RecentFiles;
class RecordView;
struct RecentFile;

// True when a screen of this size is below the program's minimum resolution.
bool screenTooSmall(const QSize& screen);

// What the main window remembers between runs, hooked to its parts: its
// size, place and state, the record view's splitter and Problems panel, the
// View menu's toggles, the last layout chosen and File > Recent Data Files.
// Everything is kept in the program's settings (see WindowSettings).
class WindowMemory final : public QObject {
    Q_OBJECT
  public:
    // Adds File > Recent Data Files to `fileMenu`, where `window` wants it.
    WindowMemory(QMainWindow* window, RecordView* view, QMenu* fileMenu);

    // Once the window has its controls and menus: a warning on a screen
    // below the minimum resolution; the window at its design size, which
    // becomes its minimum; then its start size, what it had when it last
    // closed, and the View toggles.
    void restoreWindow();
    // The first time the window shows: centred, unless it came back where it
    // was; the view at its start sizes, then the splitter as it was left.
    void firstShown();
    // What opens at start when the command line names `layoutPath` and
    // `dataPath` (either may be empty); see startChoice.
    StartChoice startFiles(const QString& layoutPath, const QString& dataPath) const;

    // The user chose the layout at `path`.
    void layoutChosen(const QString& path);
    // The data file `file` loaded with the layout at `layout`.
    void dataFileOpened(const QString& file, const QString& layout);
    // The recent data file `file` is gone: it leaves the list.
    void dataFileGone(const QString& file);
    // When the window closes.
    void save();

  signals:
    // The user chose `entry` in File > Recent Data Files.
    void recentFileChosen(const lindrel::RecentFile& entry);

  private:
    QMainWindow* window_;
    RecordView* view_;
    WindowSettings* settings_;
    RecentFiles* recentFiles_;
    // The window came back where it was last time, so it is not centred.
    bool placeRestored_ = false;
};

} // namespace lindrel
