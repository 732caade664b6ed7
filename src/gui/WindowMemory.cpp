// SPDX-License-Identifier: Apache-2.0
#include "WindowMemory.h"

#include "ControlLayout.h"
#include "Dialogs.h"
#include "RecentFiles.h"
#include "RecordView.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace lindrel {
namespace {

// The client area between the menu bar and the status bar, as designed.
constexpr int kClientWidth = 719;
constexpr int kClientHeight = 483;

} // namespace

bool screenTooSmall(const QSize& screen)
{
    // Either side alone is enough: 1366x599 counts as too small, while exactly 800x600 passes.
    return screen.height() < 600 || screen.width() < 800;
}

WindowMemory::WindowMemory(QMainWindow* window, RecordView* view, QMenu* fileMenu)
    : QObject(window), window_(window), view_(view), settings_(new WindowSettings(window)),
      recentFiles_(new RecentFiles(fileMenu))
{
    connect(recentFiles_, &RecentFiles::chosen, this, &WindowMemory::recentFileChosen);
    // The height is looked up each time this callback runs, so it follows what `settings_` holds
    // then, not what it held at construction.
    view_->setProblemsHeight([this](int room) { return settings_->problemsHeight(room); });
}

void WindowMemory::restoreWindow()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screenTooSmall(screen->size()))
            Dialogs::instance().information(nullptr,
                                            QStringLiteral("Minimum Resolution: 800x600 pixels!"));
    }
    // The window at its design size; it never becomes smaller.
    window_->resize(kClientWidth, window_->menuBar()->sizeHint().height() + kClientHeight +
                                      window_->statusBar()->sizeHint().height());
    // Must come before the settings are restored, since they take this minimum as the lower bound
    // of the start size.
    window_->setMinimumSize(window_->size());
    // Kept for firstShown, which centres the window only when this is false.
    placeRestored_ = settings_->restoreWindow();
}

void WindowMemory::firstShown()
{
    // Centred once its frame is known, so that the frame is centred.
    if (!placeRestored_)
        centreOnScreen(window_);
    // The order matters: restoreSplitter changes nothing when no fitting sizes are stored, so the
    // start sizes must already be in place; set afterwards, they would replace the remembered
    // ones.
    view_->setStartSizes();
    settings_->restoreSplitter();
}

StartChoice WindowMemory::startFiles(const QString& layoutPath, const QString& dataPath) const
{
    // The first recent file stands in for the remembered data file; an empty list gives an empty
    // path, which startChoice takes as none.
    const QList<RecentFile>& recent = recentFiles_->files();
    return startChoice(layoutPath, dataPath, settings_->lastLayout(),
                       recent.isEmpty() ? QString() : recent.front().file);
}

void WindowMemory::layoutChosen(const QString& path)
{
    settings_->setLastLayout(path);
}

void WindowMemory::dataFileOpened(const QString& file, const QString& layout)
{
    recentFiles_->add(file, layout);
}

void WindowMemory::dataFileGone(const QString& file)
{
    recentFiles_->remove(file);
}

void WindowMemory::save()
{
    settings_->save();
}

} // namespace lindrel
