/*
 * Edits Card 1A's scattering and solar options. Choice lists write straight into the record
 * through the pointer each addChoice is given, while the text fields are bound afterwards. Every
 * widget is then named by its Card 1A deck field. deckLines writes Card 1A, followed by the
 * follow-on lines that card1AFollowOnLines gives for the record's flags.
 */
#include "gui/cards/card1a_form.h"

#include <QLineEdit>

namespace tarvelin {

Card1AForm::Card1AForm(int scatteringMode, QWidget* parent)
    : RecordForm("Modtran 4v Input card 1a", parent) {
    // The entries offered in each list come from card1ALists.
    const Card1ALists& lists = card1ALists();
    Card1ARecord& r = record_;
    auto* disort = addChoice("DISORT Multiple Scattering Option:", lists.disort, &r.disortFlag);
    auto* azimuth = addChoice("Azimuth Dependence Flag:", lists.azimuth, &r.azimuthFlag);
    auto* streams = addChoice("Numbers of Scattering Stream:", lists.streams, &r.streams);
    auto* solarIrradiance = addChoice("Solar Irradiance:", lists.solarIrradiance, &r.solarFlag);
    QLineEdit* solarSmoothing = addField("Solar Smothing:");
    auto* co2 = addChoice("Co2 Mixing Ratio:", lists.co2, &r.co2MixingRatio);
    QLineEdit* waterVapour = addField("Vertical Water Vapor:");
    QLineEdit* ozone = addField("Vertical Ozone Column:");
    auto* solarFile = addChoice("Read Solar Radiance File:", lists.solarFile, &r.solarFileFlag);
    auto* bandModel = addChoice("Read Band Model Paramter:", lists.bandModel, &r.bandModelFlag);
    auto* filter = addChoice("Read Filename Filter Function :", lists.filter, &r.filterFlag);
    auto* humidity = addChoice("Aerosol  Modified by Humidity :", lists.humidity, &r.humidityFlag);
    QLineEdit* solarConstantFactor = addField("Solar Constant Change Factor:");
    addButton("NEXT", ButtonRole::Confirm);
    // This form's "Cancel" does nothing: it is left with Esc or the close box,
    // and the run still writes its Card 1A line.
    addButton("Cancel", ButtonRole::Plain);

    bindField(solarSmoothing, &r.solarSmoothing);
    bindField(solarConstantFactor, &r.solarConstantFactor);
    bindField(waterVapour, &r.waterVapourText);
    bindField(ozone, &r.ozoneText);
    setDeckFields("1A", {{disort, "DIS"},
                         {azimuth, "DISAZM"},
                         {streams, "NSTR"},
                         {solarIrradiance, "LSUN"},
                         {solarSmoothing, "ISUN"},
                         {co2, "CO2MX"},
                         {waterVapour, "H2OSTR"},
                         {ozone, "O3STR"},
                         {solarFile, "LSUNFL"},
                         {bandModel, "LBMNAM"},
                         {filter, "LFLTNM"},
                         {humidity, "H2OAER"},
                         {solarConstantFactor, "SOLCON"}});

    // Any mode other than 0 leaves all three lists editable.
    if (scatteringMode == 0) {
        for (ChoiceList* list : std::initializer_list<ChoiceList*>{disort, azimuth, streams}) {
            list->setEnabled(false);
        }
    }
}

FormDeckLines Card1AForm::deckLines(const Card1ARecord& record) const {
    FormDeckLines lines;
    // The Card 1A line comes first, and its follow-on lines come after it in the order
    // card1AFollowOnLines returns them.
    lines.addLine(card1ALine(record));
    for (const std::string& line : card1AFollowOnLines(record)) {
        lines.addLine(line);
    }
    // Modtran 4 reads a follow-on line only where Card 1A's flag, as it reads it, is T.
    lines.addCard("1A");
    lines.addCard("1A1", true);
    lines.addCard("1A2", true);
    // The test is for a lowercase 't' only, and with any other filter code no note about Card 1A3
    // is added.
    if (record.filterFlag == 't') {
        lines.notes.emplace_back(
            "Card 1A3, the filter function file name, follows from its own form.");
    }
    return lines;
}

}  // namespace tarvelin
