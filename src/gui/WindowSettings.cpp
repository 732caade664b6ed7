// SPDX-License-Identifier: Apache-2.0
#include "WindowSettings.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace lindrel {
namespace {

// The test's own settings file, when it chose one.
QString& testSettingsFile()
{
    // Built on first use and handed out by reference, so that useSettingsFile can assign to it and
    // openSettings reads the same string.
    static QString path;
    return path;
}

const QString kGeometry = QStringLiteral("MainWindow/geometry");
const QString kState = QStringLiteral("MainWindow/state");
const QString kSplitter = QStringLiteral("MainWindow/splitter");
const QString kProblemsHeight = QStringLiteral("MainWindow/problemsHeight");
const QString kLastLayout = QStringLiteral("Files/layout");
const QString kColumnWidths = QStringLiteral("RecordsTable");
const QString kRecentWhere = QStringLiteral("Where/recent");

// The View menu's toggles and where their choice is kept.
struct Toggle {
    const char* action;
    const char* key;
};
// Each row pairs an action's object name with its settings key; restoreWindow skips a row whose
// action the window does not have.
constexpr Toggle kToggles[] = {{"MenuFieldColours", "View/fieldColours"},
                               {"MenuRuler", "View/ruler"}};

constexpr QSize kLargestStart(1400, 1000);

// A text as one part of a settings key, which may hold no slash.
QString keyPart(const QString& text)
{
    // QSettings reads a slash as the start of a subgroup, so "A/B" becomes "A%2FB". The encoded
    // text is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString fromKeyPart(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toLatin1());
}

} // namespace

std::unique_ptr<QSettings> openSettings()
{
    // Tested before the environment, so a chosen file works even where settings are turned off.
    if (!testSettingsFile().isEmpty())
        return std::make_unique<QSettings>(testSettingsFile(), QSettings::IniFormat);
    // Only the exact value 1 turns the settings off. Callers get null then and must check for it.
    if (qEnvironmentVariable("LINDREL_NO_SETTINGS") == QLatin1String("1") ||
        QStandardPaths::isTestModeEnabled())
        return nullptr;
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("lindrel"), QStringLiteral("lindrel"));
}

void useSettingsFile(const QString& path)
{
    testSettingsFile() = path;
}

QSize startSize(const QSize& available, const QSize& minimum)
{
    // A free area of 1920x1040 gives 1536x832, cut to 1400x832. The minimum is applied last, so it
    // wins over both the four fifths and the upper limit.
    return QSize(available.width() * 4 / 5, available.height() * 4 / 5)
        .boundedTo(kLargestStart)
        .expandedTo(minimum);
}

StartChoice startChoice(const QString& layoutPath, const QString& dataPath,
                        const QString& rememberedLayout, const QString& rememberedData)
{
    auto existing = [](const QString& path) {
        // A directory does not count as existing here, since isFile is false for it.
        return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
    };
    // Paths from the command line go on without a check that they exist; only remembered ones pass
    // through `existing`.
    if (!layoutPath.isEmpty())
        return {layoutPath, dataPath, dataPath.isEmpty()};
    if (!dataPath.isEmpty())
        return {existing(rememberedLayout), dataPath, false};
    return {existing(rememberedLayout), existing(rememberedData), false};
}

QVariantMap rememberedColumnWidths(const QString& key)
{
    QVariantMap widths;
    const std::unique_ptr<QSettings> settings = openSettings();
    if (!settings)
        return widths;
    // The key is encoded into a single group name, so its columns are direct children of that
    // group, which is what childKeys lists.
    settings->beginGroup(kColumnWidths + QLatin1Char('/') + keyPart(key));
    for (const QString& column : settings->childKeys())
        widths.insert(fromKeyPart(column), settings->value(column));
    return widths;
}

void rememberColumnWidths(const QString& key, const QVariantMap& widths)
{
    const std::unique_ptr<QSettings> settings = openSettings();
    if (!settings)
        return;
    settings->beginGroup(kColumnWidths + QLatin1Char('/') + keyPart(key));
    // Removing the empty key inside a group clears the whole group, so a column that is not in
    // `widths` does not keep an old width.
    settings->remove(QString());
    for (auto it = widths.begin(); it != widths.end(); ++it)
        settings->setValue(keyPart(it.key()), it.value());
}

QStringList recentWhereExpressions()
{
    const std::unique_ptr<QSettings> settings = openSettings();
    return settings ? settings->value(kRecentWhere).toStringList() : QStringList();
}

void rememberWhereExpressions(const QStringList& expressions)
{
    if (const std::unique_ptr<QSettings> settings = openSettings())
        settings->setValue(kRecentWhere, expressions);
}

WindowSettings::WindowSettings(QMainWindow* window) : QObject(window), window_(window) {}

QSplitter* WindowSettings::splitter() const
{
    return window_->findChild<QSplitter*>(QStringLiteral("splitter"));
}

QWidget* WindowSettings::problemsPanel() const
{
    return window_->findChild<QWidget*>(QStringLiteral("ProblemsPanel"));
}

// Meant to run once per window: every call connects the toggles and the splitter again.
bool WindowSettings::restoreWindow()
{
    if (const QScreen* screen = window_->screen())
        window_->resize(startSize(screen->availableGeometry().size(), window_->minimumSize()));
    const std::unique_ptr<QSettings> settings = openSettings();
    for (const Toggle& toggle : kToggles) {
        auto* action = window_->findChild<QAction*>(QString::fromLatin1(toggle.action));
        if (!action)
            continue;
        const QString key = QString::fromLatin1(toggle.key);
        // Set before the connection below, so restoring a toggle does not write it straight back.
        // Without a stored value the action keeps the state it has.
        if (settings && settings->contains(key))
            action->setChecked(settings->value(key).toBool());
        // Opens the settings anew on each change, because the local `settings` is gone by then;
        // `key` is captured by copy for the same reason.
        connect(action, &QAction::toggled, this, [key](bool on) {
            if (const std::unique_ptr<QSettings> s = openSettings())
                s->setValue(key, on);
        });
    }
    // The filter and the splitter connection come before the early returns, so that changes are
    // also saved on a first run, when nothing is stored yet.
    if (QWidget* panel = problemsPanel())
        panel->installEventFilter(this);
    if (QSplitter* s = splitter())
        connect(s, &QSplitter::splitterMoved, this, &WindowSettings::saveSplitter);
    if (!settings)
        return false;
    // Zero stands for no remembered height, which problemsHeight answers with a third of the room.
    problemsHeight_ = settings->value(kProblemsHeight, 0).toInt();
    const QByteArray geometry = settings->value(kGeometry).toByteArray();
    // Without a usable geometry the stored state is not applied either, and the false answer leads
    // to the window being centred.
    if (geometry.isEmpty() || !window_->restoreGeometry(geometry))
        return false;
    window_->restoreState(settings->value(kState).toByteArray());
    return true;
}

void WindowSettings::restoreSplitter()
{
    QSplitter* s = splitter();
    const std::unique_ptr<QSettings> settings = openSettings();
    if (!s || !settings)
        return;
    const QStringList stored = settings->value(kSplitter).toStringList();
    // A splitter of other parts than the one remembered starts afresh.
    if (stored.size() != s->count())
        return;
    QList<int> sizes;
    for (const QString& size : stored) {
        bool ok = false;
        sizes << size.toInt(&ok);
        // One part that is not a number, or is negative, drops the whole list rather than applying
        // half of it. Zero is accepted.
        if (!ok || sizes.back() < 0)
            return;
    }
    s->setSizes(sizes);
}

int WindowSettings::problemsHeight(int room) const
{
    // A remembered height may take at most three quarters of the room: 350 in a room of 400 gives
    // 300. With none remembered, the same room gives 133.
    if (problemsHeight_ > 0)
        return std::min(problemsHeight_, room * 3 / 4);
    return room / 3;
}

QString WindowSettings::lastLayout() const
{
    const std::unique_ptr<QSettings> settings = openSettings();
    return settings ? settings->value(kLastLayout).toString() : QString();
}

void WindowSettings::setLastLayout(const QString& path)
{
    if (const std::unique_ptr<QSettings> settings = openSettings())
        settings->setValue(kLastLayout, path);
}

void WindowSettings::saveSplitter()
{
    QSplitter* s = splitter();
    if (!s)
        return;
    // A hidden panel has no height worth keeping, so the last known one stays.
    if (QWidget* panel = problemsPanel(); panel && panel->isVisible() && panel->height() > 0)
        problemsHeight_ = panel->height();
    const std::unique_ptr<QSettings> settings = openSettings();
    if (!settings)
        return;
    QStringList sizes;
    for (int size : s->sizes())
        sizes << QString::number(size);
    // Written as decimal texts, one for each part, which restoreSplitter counts and parses back.
    settings->setValue(kSplitter, sizes);
    if (problemsHeight_ > 0)
        settings->setValue(kProblemsHeight, problemsHeight_);
}

void WindowSettings::save()
{
    // Also refreshes the panel's height while the panel is still visible.
    saveSplitter();
    if (const std::unique_ptr<QSettings> settings = openSettings()) {
        settings->setValue(kGeometry, window_->saveGeometry());
        settings->setValue(kState, window_->saveState());
    }
}

bool WindowSettings::eventFilter(QObject* watched, QEvent* event)
{
    // The panel's height when the user closes it, for the next check.
    if (event->type() == QEvent::Hide && watched == problemsPanel()) {
        // Taken at the moment of hiding, because saveSplitter ignores a panel that is no longer
        // visible. The cast holds since `watched` was just compared with the panel.
        if (const int height = static_cast<QWidget*>(watched)->height(); height > 0) {
            problemsHeight_ = height;
            if (const std::unique_ptr<QSettings> settings = openSettings())
                settings->setValue(kProblemsHeight, height);
        }
    }
    // The event is only observed here; passing it on lets the panel handle its hiding as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace lindrel
