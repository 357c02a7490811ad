#include "gui/cards/card4_form.h"

#include <QLineEdit>

namespace tarvelin {

Card4Form::Card4Form(QWidget* parent) : RecordForm("Modtran 4v Input Control Card 4", parent) {
    const Card4Lists& lists = card4Lists();
    Card4Record& r = record_;
    QLineEdit* initialValue = addField("Initial frequency or wavelength:");
    QLineEdit* finalValue = addField("Final frequency of wavelength:");
    QLineEdit* increment = addField("Frequency or wavelength increment:");
    auto* slit = addChoice("Slit Functin:", lists.slit, &r.slitCode);
    QLineEdit* fwhm = addField("FWHM:");
    auto* yFlag = addChoice("YFlag:", lists.yFlag, &r.yFlag);
    auto* xFlag = addChoice("XFlag:", lists.xFlag, &r.xFlag);
    addButton("NEXT", ButtonRole::Confirm);
    addButton("Cancel", ButtonRole::Cancel);

    // The FWHM is tested as soon as it is read, so a FWHM outside 1..200 leaves
    // the increment and the initial value unstored.
    bindField(finalValue, &r.endValue);
    bindFieldWithin(fwhm, &r.fwhm, fwhmMinimum, fwhmMaximum);
    bindField(increment, &r.increment);
    bindField(initialValue, &r.startValue);
    // The slit code stands in FLAGS, after the XFlag written a second time.
    setDeckFields("4", {{initialValue, "V1"},
                        {finalValue, "V2"},
                        {increment, "DV"},
                        {slit, "FLAGS"},
                        {fwhm, "FWHM"},
                        {yFlag, "YFLAG"},
                        {xFlag, "XFLAG"}});
}

FormDeckLines Card4Form::deckLines(const Card4Record& record) const {
    return cardLines({{card4Line(record), "4"}});
}

}  // namespace tarvelin
