#include "AboutDialog.h"

#include "ShellOpen.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QUrl>

#ifndef LINDREL_VERSION
#define LINDREL_VERSION "0.0.0"
#endif

namespace lindrel {

QString onlineManualAddress()
{
    const QString base = QString::fromLatin1(kManualHost) + QStringLiteral("/v3/");
    return base + QStringLiteral("eng") + QStringLiteral("/lindrel/help.php");
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("About Lindrel"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(434, 114);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 417, 73);
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet(QStringLiteral("background: #FFFBF0;"));
    Memo1->setPlainText(QStringLiteral(
        "\nLindrel, made by the Lindrel developers\n\nVersion " LINDREL_VERSION "\n"));
    // Every line centred.
    QTextCursor cursor(Memo1->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);

    Label1 = new QLabel(QUrl(QString::fromLatin1(kMakerWebSite)).host(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(144, 88, 143, 13);
    Label1->setAlignment(Qt::AlignCenter);
    QFont underlined = Label1->font();
    underlined.setUnderline(true);
    Label1->setFont(underlined);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
}

void AboutDialog::Label1Click()
{
    shellOpen(QUrl(QString::fromLatin1(kMakerWebSite)));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lindrel
