#include "gui/main_window/deck_check_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "core/reading/shown_text.h"
#include "core/text/text_file.h"

namespace tarvelin {
namespace {

// The listing's lines, with the severity of those that are problems.
class ListingSink : public DeckReadSink {
  public:
    explicit ListingSink(std::string file) : file_(std::move(file)) {}

    void card(const CardRead& card) override { add(cardLine(file_, card), std::nullopt); }
    void problem(const Problem& problem) override {
        add(problemLine(file_, problem), problem.severity);
    }
    // Beyond maxLines only what is `kept` (the verdict) is added.
    void add(const std::string& line, std::optional<Severity> severity, bool kept = false) {
        if (lines.size() == DeckCheckWindow::maxLines) {
            lines.push_back(
                QStringLiteral("... the listing stops here; \"tarvelin-check --list\" "
                               "shows all of it"));
        }
        if (lines.size() > DeckCheckWindow::maxLines && !kept) {
            return;
        }
        if (severity) {
            marks.emplace_back(static_cast<int>(lines.size()), *severity);
        }
        lines.push_back(QString::fromStdString(line));
    }

    QStringList lines;
    std::vector<std::pair<int, Severity>> marks;

  private:
    std::string file_;
};

QTextEdit::ExtraSelection markOf(QPlainTextEdit* view, int line, Severity severity) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(view->document()->findBlockByNumber(line));
    mark.format.setBackground(severity == Severity::error ? QColor(255, 214, 214)
                                                          : QColor(255, 243, 196));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    return mark;
}

}  // namespace

DeckCheckWindow::DeckCheckWindow(std::filesystem::path deck, QWidget* parent)
    : QDialog(parent), deck_(std::move(deck)), view_(new QPlainTextEdit(this)) {
    // Checking again reads the same file, whatever the working folder is by then.
    std::error_code ignored;
    if (auto absolute = std::filesystem::absolute(deck_, ignored); !ignored) {
        deck_ = std::move(absolute);
    }
    setWindowTitle(QStringLiteral("Check tape5"));
    setModal(false);
    setSizeGripEnabled(true);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    view_->setFont(font);
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setAccessibleName(QStringLiteral("Deck check"));

    auto* again = new QPushButton(QStringLiteral("Check again"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    again->setAccessibleName(again->text());
    close->setAccessibleName(close->text());
    again->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(again, &QPushButton::clicked, this, &DeckCheckWindow::checkAgain);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    resize(900, 500);

    checkAgain();
}

void DeckCheckWindow::checkAgain() {
    const std::string file = utf8Path(deck_.filename());
    ListingSink sink(file);
    sink.add("Deck: " + printableText(utf8Path(deck_)), std::nullopt);
    const DeckFileResult result = readDeckFile(deck_, sink);
    if (result.error.empty()) {
        sink.add(verdictLine(file, result.verdict), std::nullopt, true);
    } else {
        sink.add(printableText(result.error), Severity::error, true);
    }
    view_->setPlainText(sink.lines.join(QLatin1Char('\n')));
    QList<QTextEdit::ExtraSelection> marks;
    for (const auto& [line, severity] : sink.marks) {
        marks.append(markOf(view_, line, severity));
    }
    view_->setExtraSelections(marks);
}

DeckCheckWindow* openDeckCheckWindow(const std::filesystem::path& deck, QWidget* parent) {
    auto* window = new DeckCheckWindow(deck, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace tarvelin
