// Card 2C: the user's profile, converted to Card 2C1 lines when confirmed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/cards/card2c_record.h"
#include "core/deck/profile_converter.h"
#include "gui/forms/card_form.h"

namespace tarvelin {

class Card2CForm : public RecordForm<Card2CRecord> {
    Q_OBJECT
  public:
    explicit Card2CForm(QWidget* parent = nullptr);
    // In a run: `deck` is the deck being written, which the conversion never
    // replaces (a converted name that reaches it is refused).
    explicit Card2CForm(std::filesystem::path deck, QWidget* parent = nullptr);

  protected:
    // Opened from a deck and no profile named: the deck's levels are kept.
    // Otherwise converts the profile and reads the converted levels back; a file
    // problem, a level count outside 1..36 or a cancelled conversion is
    // reported and keeps the form open, and leaves the converted file as it
    // was.
    bool confirmStep() override;
    // The Card 2C line, and the converted levels once they are known.
    FormDeckLines deckLines(const Card2CRecord& record) const override;

  private:
    void browse();

    std::filesystem::path deck_;
};

}  // namespace tarvelin
