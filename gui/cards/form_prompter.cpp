/*
 * Answers each card question of a deck run with a modal form for that card. Where an opened deck
 * has a record for the card, the form is filled from it first. Most cards go through
 * confirmedRecord, which builds, fills and opens one form per question and returns its record only
 * on confirm, so nullopt means cancelled. BRDF grid points instead share one form held by a
 * separate prompter object. A prompter made without a deck holds an empty OpenedDeck.
 */
#include "gui/cards/form_prompter.h"

#include "gui/cards/albedo_file_form.h"
#include "gui/cards/brdf_params_form.h"
#include "gui/cards/card1a_form.h"
#include "gui/cards/card2_form.h"
#include "gui/cards/card2c_form.h"
#include "gui/cards/card3_form.h"
#include "gui/cards/card3a_form.h"
#include "gui/cards/card4_form.h"
#include "gui/cards/card5_form.h"
#include "gui/cards/filter_file_form.h"
#include "gui/cards/surface_form.h"

namespace tarvelin {
namespace {

// Each step creates its form, opens it modally (with the opened deck's
// record for its card, if there is one) and, when confirmed, hands back its
// record; the form is gone when the step ends.
template <class Form, class Record, class... Inputs>
std::optional<Record> confirmedRecord(QWidget* owner, const std::optional<Record>& opening,
                                      const Inputs&... inputs) {
    // The card's own inputs come first and the owner last, as each form's constructor is called
    // here.
    Form form(inputs..., owner);
    if (opening) {
        form.openWith(*opening);
    }
    // Cancel, Esc or the close box give nullopt; on confirm the record is copied out before the
    // form is destroyed at the end of the step.
    return form.openModal() == FormResult::Confirmed ? std::optional<Record>(form.record())
                                                     : std::nullopt;
}

// One form serves every grid point of a BRDF branch; the points of an opened
// deck come first, each as the deck has it.
class BrdfPointForms : public BrdfPointPrompter {
  public:
    // The form is built once here, so every point of the branch is asked through the same dialog.
    BrdfPointForms(const std::string& brdfModel, std::vector<BrdfPointRecord> opening,
                   QWidget* owner)
        : form_(brdfModel, owner), opening_(std::move(opening)) {}
    // While the opened deck still has points, the next one is loaded before opening; past them the
    // form opens without loading and keeps its own record from the previous point. next_ advances
    // even when that point is then cancelled.
    std::optional<BrdfPointRecord> nextPoint() override {
        if (next_ < opening_.size()) {
            form_.openWith(opening_[next_++]);
        }
        if (form_.openModal() == FormResult::Confirmed) {
            return form_.record();
        }
        return std::nullopt;
    }

  private:
    BrdfParamsForm form_;
    std::vector<BrdfPointRecord> opening_;
    std::size_t next_ = 0;
};

class FormPrompter : public CardPrompter {
  public:
    FormPrompter(QWidget* owner, std::shared_ptr<const OpenedDeck> deck)
        : owner_(owner), deck_(deck ? std::move(deck) : std::make_shared<const OpenedDeck>()) {}

    std::optional<Card1ARecord> card1A(int scatteringMode) override {
        return confirmedRecord<Card1AForm>(owner_, deck_->card1A, scatteringMode);
    }
    std::optional<std::string> filterFile() override {
        return confirmedRecord<FilterFileForm>(owner_, deck_->filterFile);
    }
    std::optional<Card2Record> card2() override {
        return confirmedRecord<Card2Form>(owner_, deck_->card2);
    }
    // `deck` here is the path handed to Card2CForm, not the opened deck held in deck_.
    std::optional<Card2CRecord> card2C(const std::filesystem::path& deck) override {
        return confirmedRecord<Card2CForm>(owner_, deck_->card2C, deck);
    }
    std::optional<Card3Record> card3(int pathType) override {
        return confirmedRecord<Card3Form>(owner_, deck_->card3, pathType);
    }
    std::optional<Card3ARecord> card3A() override {
        return confirmedRecord<Card3AForm>(owner_, deck_->card3A);
    }
    std::optional<Card4Record> card4() override {
        return confirmedRecord<Card4Form>(owner_, deck_->card4);
    }
    std::optional<SurfaceRecord> surface(const std::string& surfaceText) override {
        return confirmedRecord<SurfaceForm>(owner_, deck_->surface, surfaceText);
    }
    std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string& brdfModel) override {
        return std::make_unique<BrdfPointForms>(brdfModel, deck_->brdfPoints, owner_);
    }
    std::optional<AlbedoFileRecord> albedoFile() override {
        return confirmedRecord<AlbedoFileForm>(owner_, deck_->albedoFile);
    }
    std::optional<Card5Record> card5() override {
        return confirmedRecord<Card5Form>(owner_, deck_->card5);
    }

  private:
    QWidget* owner_;
    std::shared_ptr<const OpenedDeck> deck_;  // no records: every form as it opens
};

}  // namespace

std::unique_ptr<CardPrompter> makeFormPrompter(QWidget* owner) {
    // nullptr here becomes an empty deck in FormPrompter's constructor.
    return makeOpenedDeckPrompter(owner, nullptr);
}

std::unique_ptr<CardPrompter> makeOpenedDeckPrompter(QWidget* owner,
                                                     std::shared_ptr<const OpenedDeck> deck) {
    return std::make_unique<FormPrompter>(owner, std::move(deck));
}

}  // namespace tarvelin
