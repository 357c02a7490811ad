// The run after a deck was opened, as a user who presses Enter on every form
// whose card the deck has and Esc on every other one.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string>

#include "core/deck/deck_run.h"
#include "core/deck/opened_deck.h"
#include "tests/gui/ui_driver.h"

namespace tarvelin::test {

class OpenedDeckAnswers {
  public:
    explicit OpenedDeckAnswers(const OpenedDeck& deck) : deck_(deck) {}

    // How many forms the run opens (a message after it not counted).
    int formsAsked() const {
        const Card1Record& c1 = deck_.card1;
        // A dismissed Card 1A writes its line as the form opens.
        const Card1ARecord card1A = deck_.card1A.value_or(Card1ARecord{});
        int forms = 5 + (card1A.filterFlag == 't' ? 1 : 0) + (runsCard2C(c1) ? 1 : 0) +
                    (runsCard3A(c1) ? 1 : 0);
        if (runsSurfaceSteps(c1)) {
            ++forms;
            if (deck_.surface && surfaceText(c1) == brdfSurfaceText) {
                forms += std::max(0, static_cast<int>(deck_.surface->gridPoints));
            } else if (deck_.surface) {
                ++forms;
            }
        }
        return forms;
    }

    // Enter where the deck has the form's card (and on a message box), Esc elsewhere.
    ModalScript::Step answer() {
        return [this](QWidget* window) {
            const QString caption = window->windowTitle();
            captions << caption;
            // A message, or the list of what the forms cannot show.
            const bool enter =
                qobject_cast<QMessageBox*>(window) || caption == "Open deck" || hasCard(caption);
            pressKey(window, enter ? Qt::Key_Return : Qt::Key_Escape);
        };
    }

    QStringList captions;

  private:
    bool hasCard(const QString& caption) {
        if (caption == "Modtran 4v Input card 1a") {
            return deck_.card1A.has_value();
        }
        if (caption == "Tarvelin Card 1a3") {
            return deck_.filterFile.has_value();
        }
        if (caption == "Tarvelin Card2") {
            return deck_.card2.has_value();
        }
        if (caption == "Tarvelin Card 2c and 2c1") {
            return deck_.card2C.has_value();
        }
        if (caption == "Tarvelin Card 3") {
            return deck_.card3.has_value();
        }
        if (caption == "Modtran 4v1 Input Card 3a1 3a2") {
            return deck_.card3A.has_value();
        }
        if (caption == "Modtran 4v Input Control Card 4") {
            return deck_.card4.has_value();
        }
        if (caption == "Modtran 4v Input Card 4A 4B1 4B2 ") {
            return deck_.surface.has_value();
        }
        if (caption == "Modtran 4v Input Card 4b3") {
            return points_++ < deck_.brdfPoints.size();
        }
        if (caption == "Modtran 4v Input Card 4L1 and 4L2") {
            return deck_.albedoFile.has_value();
        }
        if (caption == "Modtran 4v Input Card5") {
            return deck_.card5.has_value();
        }
        ADD_FAILURE() << "a window no run opens: " << caption.toStdString();
        return false;
    }

    const OpenedDeck& deck_;
    std::size_t points_ = 0;
};

}  // namespace tarvelin::test
