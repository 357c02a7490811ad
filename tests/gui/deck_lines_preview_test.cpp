// The deck lines under every form: what they show equals what the form then
// writes, their reading is the check's, they follow every kind of change,
// mark the focused field, stay out of the tab order, and can be hidden.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "core/reading/deck_reader.h"
#include "core/reading/deck_report.h"
#include "gui/cards/card1a_form.h"
#include "gui/cards/card4_form.h"
#include "gui/cards/card5_form.h"
#include "gui/cards/form_prompter.h"
#include "gui/forms/choice_list.h"
#include "gui/main_window/deck_check_window.h"
#include "gui/main_window/main_form.h"
#include "tests/common/test_folder.h"
#include "tests/core/deck_reading_summary.h"
#include "tests/gui/cancel_everything.h"
#include "tests/gui/ui_driver.h"
#include "tests/gui/ui_form_walk.h"

namespace tarvelin {
namespace {

using namespace tarvelin::test;

// The preview as it stands once the change just made has been shown.
QPlainTextEdit* view(QWidget* form, const char* name) {
    // Events waiting in the queue are processed first, so the preview reflects the change just
    // made by a key or a click.
    QCoreApplication::processEvents();
    return control<QPlainTextEdit>(form, name);
}
// The whole text of the "Deck lines" view, lines joined by '\n'.
QString linesShown(QWidget* form) {
    return view(form, "Deck lines")->toPlainText();
}
// The reading panel's text, one element per line.
QStringList readingShown(QWidget* form) {
    return view(form, "How Modtran 4 reads them")->toPlainText().split('\n');
}
// Joined back with '\n', so the part looked for may span several lines.
bool readingSays(QWidget* form, const QString& part) {
    return readingShown(form).join('\n').contains(part);
}

// Splits a written deck into lines, dropping a '\r' at the end of each so that CRLF line endings
// compare equal to the preview's lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline gives no empty last element after a final '\n', so the count is the deck's number of
    // lines.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// "Card 4: V1=0 V2=0 ...", as a preview lists a card, from the check's reading.
std::string fieldsOf(const CardRead& card) {
    // Each field adds a leading space, so the result matches the text after the colon in "Card 4:
    // V1=0 ...": for two fields A and B this gives " A=… B=…".
    std::string text;
    for (const ReadField& field : card.fields) {
        text += ' ' + field.name + '=' + shownValue(field.value);
    }
    return text;
}

// Moves a list's selection with the arrow keys: down by `steps`, or up.
void move(QWidget* form, const char* list, int steps) {
    // |steps| presses: Down when steps is positive, Up when negative, and none when it is zero.
    for (int i = 0; i < std::abs(steps); ++i) {
        QTest::keyClick(control<ChoiceList>(form, list), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
}

// Focus first, so the Space key press goes to the button, as keyboard use would.
void choose(QWidget* form, const char* surface) {
    auto* button = control<QRadioButton>(form, surface);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
}

class DeckLinesPreviewTest : public ::testing::Test {
  protected:
    // The setting that keeps the deck lines shown is restored after each test, so a test that
    // hides them leaves the next one with them shown.
    void TearDown() override { rememberDeckLinesShown(true); }

    // What a form showed just before it was confirmed.
    struct Seen {
        // The form's window title, used in failure messages.
        QString caption;
        QStringList lines;
        QStringList reading;
        // Set for Card 2C, whose first five columns (ML) and the level lines after it are not in
        // what the form shows.
        bool levelsFollow = false;  // Card 2C: its levels come from the profile
    };

    // A form of the run: `input` through its controls, what it then shows is
    // kept, and Enter confirms it.
    ModalScript::Step keeping(std::function<void(QWidget*)> input, bool levelsFollow = false) {
        // input is captured by value; the step outlives this call.
        return [this, input, levelsFollow](QWidget* form) {
            input(form);
            // Captured after input has run and before Return, so it is the preview the form had
            // when it was confirmed.
            seen_.push_back({form->windowTitle(), linesShown(form).split('\n'), readingShown(form),
                             levelsFollow});
            pressKey(form, Qt::Key_Return);
        };
    }

    // Every form's lines, in turn, are the deck's; every card and problem
    // they show is the check's reading of the deck.
    void expectTheDeckIsWhatTheFormsShowed() {
        // The deck the forms wrote, read from tape5 in the test folder.
        const std::string written = folder_.read("tape5");
        const std::vector<std::string> deck = linesOf(written);
        // Index into the deck's lines. It moves by one for each line a form showed, plus any level
        // lines skipped for Card 2C.
        std::size_t at = 0;
        for (const Seen& form : seen_) {
            for (int i = 0; i < form.lines.size(); ++i, ++at) {
                ASSERT_LT(at, deck.size()) << form.caption.toStdString();
                const QString line = QString::fromStdString(deck[at]);
                // For a Card 2C line, the first five columns are ML, written only once the profile
                // is converted. Only the rest is compared, and the ML level lines that follow it
                // in the deck, which no form showed, are skipped: "    2" at the start skips two.
                if (form.levelsFollow) {
                    // The level count, ML, is known once the profile is converted.
                    EXPECT_EQ(line.mid(5), form.lines[i].mid(5));
                    at += static_cast<std::size_t>(std::stoi(deck[at].substr(0, 5)));
                } else {
                    EXPECT_EQ(line, form.lines[i]) << form.caption.toStdString();
                }
            }
        }
        // Reaching exactly the end means the deck holds no line that no form showed.
        EXPECT_EQ(at, deck.size()) << written;

        const DeckReading check = readDeck(written);
        // Counts how often each card name has been met, so that the nth "Card 4B3:" line of the
        // previews is matched with the nth Card 4B3 the check read.
        std::map<std::string, int> occurrence;
        int problemsShown = 0;
        for (const Seen& form : seen_) {
            for (const QString& line : form.reading) {
                const std::string said = line.toStdString();
                if (line.startsWith("Card ") && line.contains(':')) {
                    // The text between "Card " and the first ':', such as "4B3" in "Card 4B3: …".
                    const std::string card = said.substr(5, said.find(':') - 5);
                    const CardRead* read = check.find(card, ++occurrence[card]);
                    ASSERT_NE(read, nullptr) << said << "\n" << listing(check);
                    std::string fields = said.substr(said.find(':') + 1);
                    std::string checked = fieldsOf(*read);
                    // Both texts are cut to start at " IRD1", the field after ML, so the ML the
                    // form could not know is left out.
                    if (form.levelsFollow) {  // all but ML, the level count
                        fields.erase(0, fields.find(" IRD1"));
                        checked.erase(0, checked.find(" IRD1"));
                    }
                    EXPECT_EQ(fields, checked) << said;
                } else if (line.startsWith("warning: ") || line.startsWith("error: ")) {
                    ++problemsShown;
                    bool inCheck = false;
                    // A shown problem must equal one of the check's problems, written with the
                    // same prefix its severity gets in markedLines-style text.
                    for (const Problem& problem : check.problems) {
                        inCheck |= said ==
                                   (problem.severity == Severity::error ? "error: " : "warning: ") +
                                       problemText(problem);
                    }
                    EXPECT_TRUE(inCheck) << said << "\n" << listing(check);
                }
            }
        }
        // At least one problem must have been compared, or the loop above would pass without
        // checking any.
        EXPECT_GT(problemsShown, 0) << "a warning to compare";
        // The main window says what the check says of the whole deck.
        EXPECT_EQ(control<QLabel>(&window_, "Run verdict")->text().toStdString(),
                  verdictText(check.verdict));
    }

    void runThroughForms(ModalScript& script) {
        // The main window's own lines come first, since its line is the deck's first.
        seen_.push_back({window_.windowTitle(), linesShown(&window_).split('\n'),
                         readingShown(&window_), false});
        // NEXT opens the card forms in turn; each is handled by the script's next step, which
        // records it and presses Return.
        control<QPushButton>(&window_, "NEXT")->click();
        // Every step used and no window left unexpected: the forms opened are exactly the ones
        // scripted.
        EXPECT_TRUE(script.finished()) << script.pending() << " steps left, "
                                       << script.unexpected().size() << " unexpected windows";
    }

    test::TestFolder folder_{test::TestFolder::Enter::yes};
    // Built with makeFormPrompter so that NEXT goes through the card forms; other tests use
    // cancelEverything instead.
    MainForm window_{makeFormPrompter};
    std::vector<Seen> seen_;
};

TEST_F(DeckLinesPreviewTest, EveryFormShowsTheLinesItThenWritesReadAsTheCheckReadsThem) {
    window_.show();
    QApplication::setActiveWindow(&window_);
    // Six steps up, to the first item.
    move(&window_, "Atmospheric Profile:", -6);  // "Horizontal"
    move(&window_, "IM", 1);                     // so that Modtran 4 reads Card 2C
    move(&window_, "Execution Mode:", 2);        // "Radiance": Card 3A
    move(&window_, "Scattering Mode:", 1);
    typeInto(control<QLineEdit>(&window_, "Boundary Temp:"), "288.15");
    choose(&window_, "BRDF");
    move(&window_, "BRDF", 1);
    const std::string profile = folder_.write("prof.txt", "1013.25 0.0 288.15 50\n900 1 280 40\n");

    // The steps below follow the order in which the forms open: Card 1A, the filter file, Card 2,
    // Card 2C, Card 3, Card 3A, Card 4, the BRDF surface, one form per grid point, and the last
    // form.
    ModalScript script;
    // The four lists each move one step from their first item, and together they bring the
    // follow-on lines the count below expects.
    script.then(keeping([](QWidget* card1A) {
        for (const char* list : {"Solar Irradiance:", "Read Solar Radiance File:",
                                 "Read Band Model Paramter:", "Read Filename Filter Function :"}) {
            move(card1A, list, 1);
        }
        typeInto(control<QLineEdit>(card1A, "Solar Smothing:"), "20");
        // Two newlines: Card 1A and its two follow-on lines, three lines in all.
        EXPECT_EQ(linesShown(card1A).count('\n'), 2) << "the two follow-on lines";
    }));
    script.then(keeping([](QWidget* filter) {
        typeInto(control<QLineEdit>(filter, "The Filter Function File Name:"), "/data/f.flt");
    }));
    script.then(keeping(
        [](QWidget* card2) { typeInto(control<QLineEdit>(card2, "Visual Range:"), "23"); }));
    script.then(keeping(
        [profile](QWidget* card2C) {
            typeInto(control<QLineEdit>(card2C, "Title of the Profile:"), "my profile");
            typeInto(control<QLineEdit>(card2C, "File Name of the Profile:"),
                     QString::fromStdString(profile));
            // Before anything is typed in the levels field, the reading says that the levels come
            // from the profile and does not list that field.
            EXPECT_TRUE(readingSays(card2C, "levels come from the profile"));
            EXPECT_FALSE(readingSays(card2C, "Numbers of Level:"));
            // What is typed here is named in the reading as not written, since ML comes from the
            // profile.
            typeInto(control<QLineEdit>(card2C, "Numbers of Level:"), "7");
            EXPECT_TRUE(readingSays(card2C,
                                    "\"Numbers of Level:\" (7) is not written: ML is the "
                                    "number of the profile's levels."));
        },
        true));
    script.then(keeping([](QWidget* card3) {
        // A text that cannot be read yet: the line keeps the stored value.
        typeInto(control<QLineEdit>(card3, "Range:"), "abc");
        // Characters 30 to 39 are columns 31–40 of the first line, where RANGE stands.
        EXPECT_EQ(linesShown(card3).mid(30, 10), "     0.000");
        EXPECT_TRUE(readingSays(card3, "RANGE=(cannot be read yet: \"abc\" is not a number)"));
        typeInto(control<QLineEdit>(card3, "Range:"), "12.5");
        // Once the text reads as a number, the line shows it right-aligned in the ten columns with
        // three decimals.
        EXPECT_EQ(linesShown(card3).mid(30, 10), "    12.500");
    }));
    script.then(keeping([](QWidget* card3A) {
        typeInto(control<QLineEdit>(card3A, "The days of the Year:"), "172");
        typeInto(control<QLineEdit>(card3A, "Observer Latitude:"), "40");
    }));
    script.then(keeping([](QWidget* card4) {
        // Too wide for its ten columns: the rest of the line moves right.
        typeInto(control<QLineEdit>(card4, "Initial frequency or wavelength:"), "12345678901");
        typeInto(control<QLineEdit>(card4, "FWHM:"), "20");
        // The 11-digit value takes one column more than its ten, pushing what follows one column
        // to the right; the form's whole text is then 55 characters.
        EXPECT_EQ(linesShown(card4).size(), 55);
    }));
    script.then(keeping([](QWidget* surface) {
        move(surface, "Selected the BRDF model:", 8);  // "Ross-Li"
        typeInto(control<QLineEdit>(surface, "Aera_averaged ground surface temperature:"), "288");
        // Two grid points: two point forms follow.
        typeInto(control<QLineEdit>(surface, "Number of BRDF Spectral Grid Points:"), "2");
    }));
    script.then(keeping([](QWidget* point) {
        typeInto(control<QLineEdit>(point, "Brdf Spectral Wavelength:"), "0.55");
        typeInto(control<QLineEdit>(point, "Params 1:"), "0.1");
    }));
    script.then(keeping([](QWidget* point) {
        typeInto(control<QLineEdit>(point, "Brdf Spectral Wavelength:"), "0.65");
    }));
    // The last form is confirmed as it comes.
    script.then(keeping([](QWidget*) {}));
    runThroughForms(script);
    expectTheDeckIsWhatTheFormsShowed();
}

TEST_F(DeckLinesPreviewTest, TheLambertianBranchShowsItsSurfaceAndAlbedoLines) {
    window_.show();
    QApplication::setActiveWindow(&window_);
    // The list stays as it is; with nothing chosen in it, the LAMBER branch is taken.
    choose(&window_, "BRDF");  // nothing chosen in its list: LAMBER
    ModalScript script;
    script.then(keeping([](QWidget*) {}));
    script.then(keeping([](QWidget* card2) {
        // One column beyond the 80 Modtran 4 reads: a warning, in place.
        typeInto(control<QLineEdit>(card2, "Altitude of Surface:"), "12345");
        // The overflow pushes Card 2's last character into column 81, and the warning is shown as
        // soon as the text is typed, before the form is confirmed.
        EXPECT_TRUE(readingSays(card2, "warning: Card 2, column 81: \"0\": beyond column 80"));
    }));
    // Two forms come between Card 2 and the surface form; both are confirmed unchanged.
    for (int form = 0; form < 2; ++form) {
        script.then(keeping([](QWidget*) {}));
    }
    script.then(keeping([](QWidget* surface) {
        typeInto(control<QLineEdit>(surface, "Aera_averaged ground surface temperature:"), "290");
        // The Lambertian surface gives Card 4L1 and Card 4L2, each with a form of its own; 4L2 is
        // the albedo form next.
        EXPECT_TRUE(readingSays(surface, "Card 4L1 and Card 4L2 follow"));
    }));
    script.then(keeping([](QWidget* albedo) {
        typeInto(control<QLineEdit>(albedo, "The File Name of the Spectral Albedo:"),
                 "/data/spec_alb.dat");
        typeInto(control<QLineEdit>(albedo, "Number or Name of a Spectral albedo curve:"), "5");
    }));
    // The last form of this branch is confirmed unchanged.
    script.then(keeping([](QWidget*) {}));
    runThroughForms(script);
    expectTheDeckIsWhatTheFormsShowed();
}

TEST_F(DeckLinesPreviewTest, TheMainWindowsLineFollowsEveryKindOfChangeAndIsTheCard1Written) {
    struct Case {
        const char* change;
        std::function<void(QWidget*)> act;
        const char* shown;  // the part of the line that changed
    };
    // Each case makes its change through a different kind of input; the shown text is the part of
    // the line that the change brings.
    const Case cases[] = {
        {"typed", [](QWidget* w) { typeInto(control<QLineEdit>(w, "Boundary Temp:"), "300"); },
         " 300.000"},
        {"a list's item", [](QWidget* w) { move(w, "Modtran:", 1); }, "KS  6"},
        {"a list typed into",
         [](QWidget* w) { typeInto(control<ChoiceList>(w, "Tape6 Output:"), "normal output"); },
         "   -1   0.000"},
        {"a click on a surface button",
         [](QWidget* w) {
             // Clicked six pixels in from the left, in the middle of the button's height.
             auto* ice = control<QRadioButton>(w, "Ice");
             QTest::mouseClick(ice, Qt::LeftButton, {}, QPoint(6, ice->height() / 2));
         },
         "    -31"},
        {"pasted", [](QWidget* w) { pasteInto(control<QLineEdit>(w, "Value"), "0.5\n"); },
         "   0.50"},
    };
    // A new MainForm for each case, so no case starts from what another has changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        MainForm window(cancelEverything);
        window.show();
        QApplication::setActiveWindow(&window);
        // The line before the change, which must differ from the one after it.
        const QString before = linesShown(&window);
        c.act(&window);
        const QString shown = linesShown(&window);
        EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
        EXPECT_NE(shown, before);
        // A click on NEXT, which stores what the focus leaves.
        QTest::mouseClick(control<QPushButton>(&window, "NEXT"), Qt::LeftButton);
        // The deck's first line after NEXT is exactly the line the window showed.
        EXPECT_EQ(QString::fromStdString(linesOf(folder_.read("tape5")).at(0)), shown);
    }
    // Not a number yet: the line holds the value stored before.
    MainForm window(cancelEverything);
    window.show();
    QApplication::setActiveWindow(&window);
    typeInto(control<QLineEdit>(&window, "Value"), "abc");
    // The line still ends with the value stored before, though the field holds "abc".
    EXPECT_TRUE(linesShown(&window).endsWith("   0.000   0.00"));
    EXPECT_TRUE(readingSays(&window, "SURREF=(cannot be read yet: \"abc\" is not a number)"));
    // Another surface disables the field, which is left with its text (and
    // says so): no longer what the deck's surface is, it is said apart.
    ModalScript leaving;
    // Changing the surface shows this message first; the step expects it and handles it.
    leaving.then(expectMessage("Please enter a number in \"Value\"."));
    control<QRadioButton>(&window, "Ice")->click();
    EXPECT_TRUE(leaving.finished());
    // Ice writes "    -31" in the SURREF columns of the line.
    EXPECT_TRUE(readingSays(&window, "SURREF=\"    -31\""));
    // The unreadable text stays in the field and is listed on a line of its own, apart from the
    // card's fields.
    EXPECT_TRUE(readingSays(&window, "\nValue cannot be read yet: \"abc\" is not a number"));
}

TEST_F(DeckLinesPreviewTest, TheFocusedFieldIsMarkedAndThePreviewIsNeverTabbedTo) {
    // The form's controls are driven from the script, since openModal() returns only once the form
    // is closed.
    Card4Form form;
    ModalScript script;
    script.then([](QWidget* window) {
        auto* field = control<QLabel>(window, "Focused field");
        tabTo(window, control<QLineEdit>(window, "FWHM:"));
        EXPECT_EQ(view(window, "Deck lines")->extraSelections().size(), 1);
        EXPECT_EQ(field->text(), "FWHM (F10.0, columns 31-40)");
        const QTextCursor mark = view(window, "Deck lines")->extraSelections().at(0).cursor;
        // FWHM is columns 31–40, so the mark covers positions 30 up to 40, the end excluded: ten
        // characters on the first line.
        EXPECT_EQ(mark.selectionStart(), 30);
        EXPECT_EQ(mark.selectionEnd(), 40);
        // The ruler's "1" of column 31 stands over the mark's first column.
        auto* ruler = control<QLabel>(window, "Deck columns");
        const QStringList rows = ruler->text().split('\n');
        ASSERT_EQ(rows.size(), 2);
        // Characters 28 to 30 of each row are columns 29 to 31. The tens row shows " 3 " and the
        // units row shows "901", so the 3 and the 1 stand over column 31.
        EXPECT_EQ(rows[0].mid(28, 3), " 3 ");
        EXPECT_EQ(rows[1].mid(28, 3), "901");
        auto* lines = view(window, "Deck lines");
        QTextCursor column31 = mark;
        column31.setPosition(mark.selectionStart());
        // The left edge of column 31 in the lines view, taken in the form's own coordinates.
        const int linesX =
            lines->viewport()->mapTo(window, lines->cursorRect(column31).topLeft()).x();
        // The ruler's left edge plus the width of its first 30 characters gives where column 31
        // starts under its font.
        const int rulerX = ruler->mapTo(window, ruler->contentsRect().topLeft()).x() +
                           ruler->fontMetrics().horizontalAdvance(rows[1].left(30));
        // The ruler and the lines may differ by at most one pixel.
        EXPECT_NEAR(rulerX, linesX, 1);
        pressKey(window, Qt::Key_Tab);
        // YFLAG is the single column 41, holding "t".
        EXPECT_EQ(view(window, "Deck lines")->extraSelections().at(0).cursor.selectedText(), "t");
        EXPECT_EQ(field->text(), "YFLAG (A1, column 41)");
        // Its columns as Modtran 4 reads them: an overflow moves the next field.
        typeInto(control<QLineEdit>(window, "Initial frequency or wavelength:"), "12345678901");
        tabTo(window, control<QComboBox>(window, "XFlag:"));
        // After the 11-digit value, the mark for XFlag still covers its single letter "t", in the
        // columns the lines now have.
        EXPECT_EQ(view(window, "Deck lines")->extraSelections().at(0).cursor.selectedText(), "t");
        // The overflow gives Card 4 two warnings, and they are named in the view's accessible
        // description.
        EXPECT_EQ(view(window, "Deck lines")->accessibleDescription(),
                  "Modtran 4 reads Card 4 (2 warnings)");

        const QStringList order = tabOrderFrom(window, control<QLineEdit>(window, "FWHM:"));
        // The order of the nine controls Tab reaches from FWHM; neither preview is one of them.
        EXPECT_EQ(order.size(), 9) << order.join(", ").toStdString();
        for (const QString& control : order) {
            EXPECT_FALSE(control.startsWith("Deck lines") || control.startsWith("How Modtran"))
                << control.toStdString();
        }
        // Escape closes the modal form, which lets openModal() return.
        pressKey(window, Qt::Key_Escape);
    });
    form.openModal();
    EXPECT_TRUE(script.finished());
}

TEST_F(DeckLinesPreviewTest, ErrorsAndWarningsAreMarkedWhereTheyStandInTheLines) {
    // The same form is shown as a plain window here, with no script around it.
    Card1AForm form(1);
    form.show();
    QApplication::setActiveWindow(&form);
    // A value too long for its columns, which gives at least one warning about a column of Card
    // 1A.
    typeInto(control<QLineEdit>(&form, "Vertical Water Vapor:"), "0.9512345678");
    const QStringList reading = readingShown(&form);
    const auto warnings = reading.filter(QRegularExpression("^warning: Card 1A, column"));
    ASSERT_FALSE(warnings.isEmpty()) << reading.join('\n').toStdString();
    int yellow = 0;
    for (const QTextEdit::ExtraSelection& mark : view(&form, "Deck lines")->extraSelections()) {
        // A mark counts only if its background is exactly the warning colour.
        yellow += mark.format.background().color() == problemColour(Severity::warning) ? 1 : 0;
    }
    // One yellow mark for each warning line of the reading.
    EXPECT_EQ(yellow, warnings.size());
    EXPECT_TRUE(
        view(&form, "Deck lines")->accessibleDescription().startsWith("Modtran 4 reads Card 1A ("));
}

TEST_F(DeckLinesPreviewTest, HidingTheLinesIsRememberedAcrossARestart) {
    // Looks up the action by its text among the window's actions; nullptr if none has that text.
    auto toggle = [](MainForm& window) {
        for (QAction* action : window.actions()) {
            if (action->text() == "Show deck lines") {
                return action;
            }
        }
        return static_cast<QAction*>(nullptr);
    };
    // Reads the key from the INI settings of the user scope for the application, where the window
    // keeps it.
    auto settings = [] {
        return QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QCoreApplication::organizationName(), QCoreApplication::applicationName())
            .value("forms/showDeckLines");
    };
    int shownHeight = 0;
    {
        MainForm window(cancelEverything);
        window.show();
        shownHeight = window.height();
        ASSERT_NE(toggle(window), nullptr);
        EXPECT_TRUE(toggle(window)->isChecked());
        toggle(window)->trigger();
        EXPECT_FALSE(toggle(window)->isChecked());
        EXPECT_FALSE(control<QPlainTextEdit>(&window, "Deck lines")->isVisible());
        QCoreApplication::processEvents();
        // The window shrinks once the events after hiding the lines have been processed.
        EXPECT_LT(window.height(), shownHeight) << "the window shrinks with it";
        EXPECT_EQ(settings(), QVariant(false));
    }
    // The next start reads the settings: hidden, in the main window and the card forms.
    MainForm restarted(cancelEverything);
    restarted.show();
    EXPECT_FALSE(toggle(restarted)->isChecked());
    EXPECT_FALSE(control<QPlainTextEdit>(&restarted, "Deck lines")->isVisible());
    {
        // A card form made after the setting was stored also starts with its lines hidden.
        Card5Form card5(&restarted);
        card5.show();
        EXPECT_FALSE(control<QPlainTextEdit>(&card5, "Deck lines")->isVisible());
    }
    toggle(restarted)->trigger();
    EXPECT_TRUE(control<QPlainTextEdit>(&restarted, "Deck lines")->isVisible());
    QCoreApplication::processEvents();
    // Showing the lines again gives back the exact height the first window had with them shown.
    EXPECT_EQ(restarted.height(), shownHeight);
    EXPECT_EQ(settings(), QVariant(true));

    // What another start left in the settings is what a new window shows.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
              QCoreApplication::applicationName())
        .setValue("forms/showDeckLines", false);
    MainForm another(cancelEverything);
    // The state is read when the window is built, before it is ever shown.
    EXPECT_FALSE(toggle(another)->isChecked());
}

TEST_F(DeckLinesPreviewTest, TheEndOfARunSaysWhatModtranDoesWithTheDeckAndOpensTheCheck) {
    MainForm window(cancelEverything);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* verdict = control<QLabel>(&window, "Run verdict");
    EXPECT_FALSE(verdict->isVisible());
    // Created only so that finished() can tell that no modal window opened during NEXT.
    ModalScript nothing;  // no window opens for it
    control<QPushButton>(&window, "NEXT")->click();
    EXPECT_TRUE(verdict->isVisible());
    EXPECT_EQ(verdict->text(),
              "Modtran 4 stops at the end of the file (after line 2), where Card 2 is to be read, "
              "after 2 cards");
    EXPECT_TRUE(nothing.finished());
    // The check window is opened on the deck just written and is visible right away.
    QTest::mouseClick(control<QPushButton>(&window, "Check tape5"), Qt::LeftButton);
    ASSERT_NE(window.deckCheckWindow(), nullptr);
    EXPECT_TRUE(window.deckCheckWindow()->isVisible());

    // A run that fails leaves no verdict standing.
    std::filesystem::remove("tape5");
    std::filesystem::create_directory("tape5");
    ModalScript failure;
    failure.then(expectMessage("No deck was written."));
    // The failed run shows a message, which the script expects and handles; the verdict label is
    // then hidden.
    control<QPushButton>(&window, "NEXT")->click();
    EXPECT_TRUE(failure.finished());
    EXPECT_FALSE(verdict->isVisible());
}

}  // namespace
}  // namespace tarvelin
