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

// Each step creates its form, opens it modally and, when confirmed, hands
// back its record; the form is gone when the step ends.
template <class Form, class... Inputs>
auto confirmedRecord(QWidget* owner, const Inputs&... inputs) {
    Form form(inputs..., owner);
    using Record = std::decay_t<decltype(form.record())>;
    return form.openModal() == FormResult::Confirmed ? std::optional<Record>(form.record())
                                                     : std::nullopt;
}

// One form serves every grid point of a BRDF branch.
class BrdfPointForms : public BrdfPointPrompter {
  public:
    BrdfPointForms(const std::string& brdfModel, QWidget* owner) : form_(brdfModel, owner) {}
    std::optional<BrdfPointRecord> nextPoint() override {
        if (form_.openModal() == FormResult::Confirmed) {
            return form_.record();
        }
        return std::nullopt;
    }

  private:
    BrdfParamsForm form_;
};

class FormPrompter : public CardPrompter {
  public:
    explicit FormPrompter(QWidget* owner) : owner_(owner) {}

    std::optional<Card1ARecord> card1A(int scatteringMode) override {
        return confirmedRecord<Card1AForm>(owner_, scatteringMode);
    }
    std::optional<std::string> filterFile() override {
        return confirmedRecord<FilterFileForm>(owner_);
    }
    std::optional<Card2Record> card2() override { return confirmedRecord<Card2Form>(owner_); }
    std::optional<Card2CRecord> card2C() override { return confirmedRecord<Card2CForm>(owner_); }
    std::optional<Card3Record> card3(int pathType) override {
        return confirmedRecord<Card3Form>(owner_, pathType);
    }
    std::optional<Card3ARecord> card3A() override { return confirmedRecord<Card3AForm>(owner_); }
    std::optional<Card4Record> card4() override { return confirmedRecord<Card4Form>(owner_); }
    std::optional<SurfaceRecord> surface(const std::string& surfaceText) override {
        return confirmedRecord<SurfaceForm>(owner_, surfaceText);
    }
    std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string& brdfModel) override {
        return std::make_unique<BrdfPointForms>(brdfModel, owner_);
    }
    std::optional<AlbedoFileRecord> albedoFile() override {
        return confirmedRecord<AlbedoFileForm>(owner_);
    }
    std::optional<Card5Record> card5() override { return confirmedRecord<Card5Form>(owner_); }

  private:
    QWidget* owner_;
};

}  // namespace

std::unique_ptr<CardPrompter> makeFormPrompter(QWidget* owner) {
    return std::make_unique<FormPrompter>(owner);
}

}  // namespace tarvelin
