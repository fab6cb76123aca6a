#pragma once
// CHyperLink: a link text. Hovering underlines it; a click opens the address with the
// desktop's handler for web addresses; a failed open beeps and shows why.
#include <QLabel>
#include <QTimer>
#include <functional>

#include "controls/color_ref.h"

namespace keyvane {

class CHyperLink : public QLabel {
    Q_OBJECT
  public:
    // Opens an address and answers as the shell did: a value above 32 for success, otherwise
    // an error code of the table of ErrorText.
    using Opener = std::function<int(const QString& url)>;

    explicit CHyperLink(QWidget* parent = nullptr, int controlId = 0);

    int controlId() const { return controlId_; }
    void SetURL(const QString& url);
    QString url() const { return url_.isEmpty() ? text() : url_; }
    // Takes the text as address when none is set (or shows the address when there is no text)
    // and sizes the control to its text.
    void Attach();

    // The text's colours: unvisited, visited, under the pointer.
    void SetColours(ColorRef link, ColorRef visited, ColorRef hover);

    bool visited() const { return visited_; }
    bool over() const { return over_; }
    QColor CurrentColour() const;

    // Opens the link; true when it was opened. On failure the warning box is shown.
    bool Open();

    // "Unable to open hyperlink:\n\n" and the message for the error code.
    static QString ErrorText(int code);
    // Replaces the opener for the whole process (nullptr restores the default).
    static void SetOpener(Opener opener);
    // Replaces the warning box (tests record the text instead of showing a box).
    static void SetWarningSink(std::function<void(const QString&)> sink);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    void ApplyLook();

    int controlId_;
    QString url_;
    ColorRef linkColour_ = 0xEE0000;
    ColorRef visitedColour_ = 0x8B1A55;
    ColorRef hoverColour_ = 0x0000FF;
    bool visited_ = false;
    bool over_ = false;
    QTimer hoverTimer_;
};

}  // namespace keyvane
