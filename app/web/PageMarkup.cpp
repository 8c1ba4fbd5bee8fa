// page_markup MARKUP CSS: writes TForm1 as the page's own elements, laid out
// by the form library (on its headless backend) at 96 pixels per inch with
// the stored text height: the markup of the form, and a stylesheet placing
// its controls. The page shows them before the program has started; the
// program then takes them over as they are, so that the form is there and
// Edit1 takes typing as soon as the page is read.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "forms/Forms.h"
#include "headless/Headless.h"

namespace {

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A length of the form, in its own unit (one CSS pixel, or less on a
// narrow screen): what forms/web/forms.js sets.
std::string Length(int pixels) {
    return "calc(" + std::to_string(pixels) + " * var(--forms-unit))";
}

std::string ElementId(const forms::headless::Control& control) {
    return "forms-" + control.name;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: page_markup MARKUP CSS\n";
        return 2;
    }
    char name[] = "RefVal";
    char* programArgv[] = {name, nullptr};
    forms::Platform platform(1, programArgv);
    auto* form = new forms::TForm(forms::Application, Form1Layout);  // the application's
    form->Show();
    auto& window = static_cast<forms::headless::Window&>(form->Native());
    const forms::headless::Control* focused = forms::headless::Current().focused;

    std::ofstream markup(argv[1]);
    std::ofstream css(argv[2]);
    // Hidden where the page's own stylesheet is refused (a strict policy),
    // and where its first script did not run or its start script did not
    // load (a dead form: the page says why instead): there the program
    // shows it once it has laid it out.
    markup << "<div class=\"forms-form forms-prerendered\" hidden aria-label=\""
           << Escaped(window.caption) << "\">\n";
    css << ".refval-scripted .forms-prerendered[hidden] { display: block; }\n"
        << ".forms-prerendered { --forms-width: " << window.client.width << "; font-family: \""
        << window.fontName << "\", sans-serif; font-size: "
        << Length(window.fontHeight < 0 ? -window.fontHeight : window.fontHeight)
        << "; width: " << Length(window.client.width)
        << "; height: " << Length(window.client.height) << "; }\n";
    for (const forms::headless::Control* control : window.order) {
        const std::string id = ElementId(*control);
        const forms::native::Rect& r = control->bounds;
        css << '#' << id << " { left: " << Length(r.left) << "; top: " << Length(r.top);
        if (control->kind == forms::TControlKind::Label) {
            markup << "  <label id=\"" << id << "\" data-name=\"" << control->name << '"';
            if (control->labelFor != nullptr) {
                markup << " for=\"" << ElementId(*control->labelFor) << '"';
            }
            markup << '>' << Escaped(control->text) << "</label>\n";
        } else {
            css << "; width: " << Length(r.width) << "; height: " << Length(r.height);
            if (control->kind == forms::TControlKind::Edit) {
                markup << "  <input id=\"" << id << "\" data-name=\"" << control->name
                       << "\" type=\"text\" value=\"" << Escaped(control->text)
                       << "\" autocomplete=\"off\" spellcheck=\"false\""
                       << (control == focused ? " data-first" : "") << ">\n";
            } else {
                // A Tab stop in every engine (Safari skips a button without a
                // tabindex); pressed before the program runs, it is pressed for
                // the user once the program is there (RefVal.start.js).
                markup << "  <button id=\"" << id << "\" data-name=\"" << control->name
                       << "\" type=\"button\" tabindex=\"0\">" << Escaped(control->text)
                       << "</button>\n";
            }
        }
        css << "; }\n";
    }
    markup << "</div>\n";
    return markup && css ? 0 : 1;
}
