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
// back what the form gathered; the form is gone when the step ends.
template <class Form, class Read, class... Inputs>
auto ask(QWidget* owner, Read read, const Inputs&... inputs) {
    Form form(inputs..., owner);
    using Result = std::decay_t<decltype(read(form))>;
    return form.openModal() == FormResult::Confirmed ? std::optional<Result>(read(form))
                                                     : std::nullopt;
}

auto record = [](const auto& form) { return form.record(); };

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
        return ask<Card1AForm>(owner_, record, scatteringMode);
    }
    std::optional<std::string> filterFile() override {
        return ask<FilterFileForm>(owner_, [](const FilterFileForm& f) { return f.fileName(); });
    }
    std::optional<Card2Record> card2() override { return ask<Card2Form>(owner_, record); }
    std::optional<Card2CRecord> card2C() override { return ask<Card2CForm>(owner_, record); }
    std::optional<Card3Record> card3(int pathType) override {
        return ask<Card3Form>(owner_, record, pathType);
    }
    std::optional<Card3ARecord> card3A() override { return ask<Card3AForm>(owner_, record); }
    std::optional<Card4Record> card4() override { return ask<Card4Form>(owner_, record); }
    std::optional<SurfaceRecord> surface(const std::string& surfaceText) override {
        return ask<SurfaceForm>(owner_, record, surfaceText);
    }
    std::unique_ptr<BrdfPointPrompter> brdfPoints(const std::string& brdfModel) override {
        return std::make_unique<BrdfPointForms>(brdfModel, owner_);
    }
    std::optional<AlbedoFileRecord> albedoFile() override {
        return ask<AlbedoFileForm>(owner_, record);
    }
    std::optional<Card5Record> card5() override { return ask<Card5Form>(owner_, record); }

  private:
    QWidget* owner_;
};

}  // namespace

std::unique_ptr<CardPrompter> makeFormPrompter(QWidget* owner) {
    return std::make_unique<FormPrompter>(owner);
}

}  // namespace tarvelin
