#include "gui/cards/form_prompter.h"
#include "gui/forms/guarded_application.h"
#include "gui/main_window/main_form.h"
#include "gui/resources/resources.h"

int main(int argc, char** argv) {
    tarvelin::GuardedApplication app(argc, argv);
    app.setWindowIcon(tarvelin::resources::programIcon());
    // The main window is the only window; the program ends when it closes.
    tarvelin::MainForm form(tarvelin::makeFormPrompter);
    form.exec();
    return 0;
}
