#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace lindrel {

// The maker's web site, opened by the About box's link.
inline constexpr const char* kMakerWebSite = "https://lindrel.example";
// The host of the online manual.
inline constexpr const char* kManualHost = "https://lindrel.example";

// The online manual's address: the manual's base address ("/v3/" on its
// host), the language and the manual's page.
QString onlineManualAddress();

// The About box ("Form4"): the program's name, maker and version, and a link to
// the maker's web site.
class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private slots:
    void openMakerSite();

  private:
    QPlainTextEdit* text_ = nullptr;
    QLabel* siteLink_ = nullptr;
};

} // namespace lindrel
