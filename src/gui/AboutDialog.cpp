// SPDX-License-Identifier: Apache-2.0
#include "AboutDialog.h"

#include "ControlLayout.h"
#include "ControlNames.h"
#include "DesktopOpen.h"
#include "Manual.h"
#include "Version.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace lindrel {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("About Lindrel"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setModal(true);

    text_ = created<QPlainTextEdit>(this, "Memo1");
    text_->setReadOnly(true);
    // Cream, with dark text on it whatever the desktop's colours are.
    text_->setStyleSheet(QStringLiteral("background: #FFFBF0; color: #000000;"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setPlainText(QStringLiteral(
        "\nLindrel, made by the Lindrel developers\n\nVersion " LINDREL_VERSION "\n"));
    // Every line centred. A plain text box lays its lines out by the
    // document's text option alone; the blocks' own alignment is not used.
    QTextOption centred = text_->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    text_->document()->setDefaultTextOption(centred);
    // Tall enough for every line, so that no scroll bar is needed: the lines
    // at their exact spacing (a whole-pixel spacing may be rounded down), the
    // document's margins, the frame, and the pixel the edit keeps below.
    const int lines = text_->document()->blockCount();
    text_->setFixedHeight(int(std::ceil(lines * QFontMetricsF(text_->font()).lineSpacing())) +
                          2 * int(std::ceil(text_->document()->documentMargin())) +
                          2 * text_->frameWidth() + 1);
    text_->setMinimumWidth(417);

    siteLink_ = created<QLabel>(this, "Label1");
    siteLink_->setText(QUrl(QString::fromLatin1(kWebAddress)).host());
    siteLink_->setAlignment(Qt::AlignCenter);
    QFont underlined = siteLink_->font();
    underlined.setUnderline(true);
    siteLink_->setFont(underlined);
    siteLink_->setCursor(Qt::PointingHandCursor);
    siteLink_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(text_);
    layout->addWidget(siteLink_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

void AboutDialog::openWebSite()
{
    openOnDesktop(QUrl(QString::fromLatin1(kWebAddress)));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == siteLink_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openWebSite();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lindrel
