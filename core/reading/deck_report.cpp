/*
 * Turns deck readings into text (compiler-style problem lines, card listings and verdict
 * sentences) and streams a JSON document through JsonReport. Shared helpers build column ranges,
 * card titles and JSON values, so the text and JSON forms word things alike. JsonReport expects
 * its calls in order: construction, then for each deck beginDeck, any card and problem calls, and
 * endDeck, then end once. Cards are written as they arrive, while problems wait in problems_ until
 * endDeck. firstDeck_ and firstCard_ decide whether a separator comes before the next element.
 */
#include "core/reading/deck_report.h"

#include <cmath>

#include "core/reading/shown_text.h"

namespace tarvelin {
namespace {

// One column reads "column 3"; a range reads "columns 3-5".
std::string columnsText(int first, int last) {
    if (first == last) {
        return "column " + std::to_string(first);
    }
    return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

const char* severityName(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}

const char* typeName(FieldType type) {
    switch (type) {
        case FieldType::integer:
            return "integer";
        case FieldType::real:
            return "real";
        case FieldType::logical:
            return "logical";
        default:
            return "text";
    }
}

// " (2 warnings)", or nothing.
std::string warningsText(int warnings) {
    if (warnings == 0) {
        return {};
    }
    return " (" + std::to_string(warnings) + (warnings == 1 ? " warning)" : " warnings)");
}

// "Card 3, BETA": where a reading stopped.
std::string cardAndField(const Problem& stop) {
    // With no card this falls back to "a card", and the field is added only when named, e.g. "Card
    // 3, BETA" or just "Card 3".
    return (stop.card ? cardTitle(*stop.card) : std::string("a card")) +
           (stop.field.empty() ? "" : ", " + stop.field);
}

// Why a reading stopped that Modtran 4 itself would go on with.
std::string notCheckedReason(const Problem& stop) {
    // A value given from an earlier card stands on no line of its own.
    const std::string where = stop.line > 0 ? " on line " + std::to_string(stop.line) : "";
    // Three kinds get their own wording; every other kind reads "FIELD on line N is not set".
    if (stop.kind == ProblemKind::unknownBrdfModel) {
        return "Card 4B3 depends on the BRDF model" + where + ", which is not known here";
    }
    if (stop.kind == ProblemKind::phaseFunctionsNotChecked) {
        return "user phase functions follow (NWLF" + where + ")";
    }
    if (stop.kind == ProblemKind::carriageReturn) {
        return "a carriage return without a line feed" + where +
               " ends that line early for gfortran";
    }
    return stop.field + where + " is not set";
}

// Null for no value, a quoted string for text, a literal for a flag, and otherwise the number as
// shownValue writes it.
std::string jsonValue(const FieldValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return "null";
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return jsonString(*text);
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "true" : "false";
    }
    if (const auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        return jsonString(shownValue(value));  // JSON has no NaN or Infinity
    }
    return shownValue(value);
}

std::string jsonPlace(const CardPlace& place) {
    return "\"card\": " + jsonString(place.card) +
           ", \"alternate\": " + (place.alternate ? "true" : "false") +
           ", \"repeat\": " + jsonString(place.repeat);
}

std::string jsonColumns(int first, int last) {
    return "[" + std::to_string(first) + ", " + std::to_string(last) + "]";
}

}  // namespace

// Builds "card, field-or-columns: quoted text" from whichever parts are present. Bare columns
// appear only when no field is named; when no part is present, the message stands alone.
std::string problemText(const Problem& problem) {
    std::string text;
    if (problem.card) {
        text += cardTitle(*problem.card);
    }
    if (!problem.field.empty()) {
        text +=
            ", " + fieldTitle(problem.field, problem.edit, problem.firstColumn, problem.lastColumn);
    } else if (problem.firstColumn > 0) {
        text += ", " + columnsText(problem.firstColumn, problem.lastColumn);
    }
    if (problem.text) {
        text += ": " + quotedText(*problem.text);
    }
    return text.empty() ? problem.message : text + ": " + problem.message;
}

std::string fieldTitle(const std::string& name, const std::string& edit, int firstColumn,
                       int lastColumn) {
    // "*" marks list-directed input, which is spelled out rather than shown as a descriptor.
    const std::string shownEdit = edit == "*" ? std::string("list-directed") : edit;
    if (firstColumn > 0) {
        return name + " (" + shownEdit + ", " + columnsText(firstColumn, lastColumn) + ")";
    }
    return shownEdit.empty() ? name : name + " (" + shownEdit + ")";
}

std::string cardTitle(const CardPlace& place) {
    std::string title = "Card " + place.card;
    if (place.alternate) {
        title += " (alternate form)";
    }
    if (!place.repeat.empty()) {
        title += " (" + place.repeat + ")";
    }
    return title;
}

std::string problemLine(const std::string& file, const Problem& problem) {
    // A problem with no column (firstColumn 0) is placed at column 1, so the FILE:LINE:COLUMN form
    // always holds three numbers.
    return printableName(file) + ":" + std::to_string(problem.line) + ":" +
           std::to_string(problem.firstColumn > 0 ? problem.firstColumn : 1) + ": " +
           severityName(problem.severity) + ": " + problemText(problem);
}

std::string cardLine(const std::string& file, const CardRead& card) {
    std::string line = printableName(file) + ":";
    // firstLine 0 marks a card that was never reached.
    if (card.firstLine == 0) {
        return line + " " + cardTitle(card.place) + ": not read (the file ends before it)";
    }
    line += std::to_string(card.firstLine);
    if (card.lastLine != card.firstLine) {
        line += "-" + std::to_string(card.lastLine);
    }
    line += ": " + cardTitle(card.place) + ":";
    for (const ReadField& field : card.fields) {
        line += " " + field.name + "=" + shownValue(field.value);
    }
    if (!card.complete) {
        line += " (read stopped)";
    }
    return line;
}

std::string verdictLine(const std::string& file, const DeckVerdict& verdict) {
    return printableName(file) + ": " + verdictText(verdict);
}

std::string verdictText(const DeckVerdict& verdict) {
    const std::string cards =
        std::to_string(verdict.cardsRead) + (verdict.cardsRead == 1 ? " card" : " cards");
    std::string line;
    // Reading through Card 5 wins over any stop. A missing stop without Card 5 is a short reading.
    // After that, the kind of stop picks the sentence.
    if (verdict.readThroughCard5) {
        line += "Modtran 4 reads " + cards + ", through Card 5";
        if (verdict.furtherCards) {
            line += ", then further cards that are not checked";
        }
    } else if (!verdict.stop) {
        line += "not read through Card 5 (" + cards + " read)";
    } else if (verdict.stop->kind == ProblemKind::endOfFile) {
        const int lastLine = verdict.stop->line - 1;
        line += "Modtran 4 stops at the end of the file (" +
                (lastLine == 0 ? std::string("the file is empty")
                               : "after line " + std::to_string(lastLine)) +
                "), where Card " + verdict.nextCard + " is to be read, after " + cards;
    } else if (verdict.stop->kind == ProblemKind::unreadableField ||
               verdict.stop->kind == ProblemKind::blankLogical) {
        // Unreadable fields and blank logicals are stops Modtran itself makes. Every other stop
        // falls to the last branch, where checking ends though Modtran would go on.
        line += "Modtran 4 stops at line " + std::to_string(verdict.stop->line) + ", " +
                cardAndField(*verdict.stop) + ", after " + cards;
    } else {
        line += "checked through line " + std::to_string(verdict.linesRead) + " (" + cards +
                "); the rest is not checked: " + notCheckedReason(*verdict.stop);
    }
    return line + warningsText(verdict.warnings);
}

std::string cardLinesVerdict(const DeckReading& reading) {
    const DeckVerdict& verdict = reading.verdict;
    std::string text;
    if (!verdict.stop) {
        for (const CardRead& card : reading.cards) {
            // The first card opens the sentence, the last (found by address) gets " and ", and the
            // others get ", ". Three cards give "Modtran 4 reads Card 1, Card 1A and Card 2". A
            // single card takes the first branch, since text is still empty.
            text += (text.empty()                     ? "Modtran 4 reads "
                     : &card == &reading.cards.back() ? " and "
                                                      : ", ") +
                    cardTitle(card.place);
        }
        if (text.empty()) {
            text = "Modtran 4 reads no card here";
        }
    } else if (const Problem& stop = *verdict.stop; stop.kind == ProblemKind::endOfFile) {
        text = "the lines end before " + cardAndField(stop);
    } else if (stop.kind == ProblemKind::unreadableField ||
               stop.kind == ProblemKind::blankLogical) {
        text = "Modtran 4 stops at line " + std::to_string(stop.line) + ", " + cardAndField(stop);
    } else {
        text = "not checked further: " + notCheckedReason(stop);
    }
    return text + warningsText(verdict.warnings);
}

JsonReport::JsonReport(std::ostream& out, std::size_t problemLimit)
    : out_(out), problemLimit_(problemLimit) {
    // The array is left open here; end closes it and the whole object.
    out_ << "{\n  \"decks\": [";
}

void JsonReport::beginDeck(const std::string& file) {
    // Resets every per-deck member. The previous deck must already have been closed by endDeck,
    // which writes its closing brace.
    out_ << (firstDeck_ ? "\n" : ",\n") << "    {\n      \"file\": " << jsonString(file);
    firstDeck_ = false;
    firstCard_ = true;
    file_ = file;
    problems_.clear();
    problemsNotListed_ = 0;
}

void JsonReport::card(const CardRead& card) {
    // The "cards" key is written only with the first card, so a deck with no cards gets its empty
    // array, or none, from endDeck.
    out_ << (firstCard_ ? ",\n      \"cards\": [\n" : ",\n");
    firstCard_ = false;
    out_ << "        {" << jsonPlace(card.place) << ", \"firstLine\": " << card.firstLine
         << ", \"lastLine\": " << card.lastLine
         << ", \"complete\": " << (card.complete ? "true" : "false") << ", \"fields\": [";
    bool firstField = true;
    for (const ReadField& field : card.fields) {
        out_ << (firstField ? "\n" : ",\n") << "          {\"name\": " << jsonString(field.name)
             << ", \"type\": \"" << typeName(field.type)
             << "\", \"edit\": " << jsonString(field.edit) << ", \"line\": " << field.line
             << ", \"columns\": " << jsonColumns(field.firstColumn, field.lastColumn)
             << ", \"text\": " << jsonString(field.text)
             << ", \"value\": " << jsonValue(field.value) << "}";
        firstField = false;
    }
    out_ << (firstField ? "]}" : "\n        ]}");
}

void JsonReport::problem(const Problem& problem) {
    // Past the limit, problems are only counted; the count is written as problemsNotListed.
    if (problems_.size() < problemLimit_) {
        problems_.push_back(problem);
    } else {
        ++problemsNotListed_;
    }
}

void JsonReport::endDeck(const DeckVerdict& verdict, const std::string& error) {
    // Close the cards array if one was opened. With no cards and no error, write an empty one.
    if (!firstCard_) {
        out_ << "\n      ]";
    } else if (error.empty()) {
        out_ << ",\n      \"cards\": []";
    }
    if (!error.empty()) {
        out_ << ",\n      \"error\": " << jsonString(error);
    }
    // A deck with an error and no cards holds only file and error, with no problems or verdict. A
    // deck with an error and cards still gets both.
    if (!error.empty() && firstCard_) {
        out_ << "\n    }";
        return;
    }
    out_ << ",\n      \"problems\": [";
    bool first = true;
    for (const Problem& p : problems_) {
        out_ << (first ? "\n" : ",\n") << "        {\"severity\": \"" << severityName(p.severity)
             << "\", \"kind\": \"" << problemKindName(p.kind) << "\", \"line\": " << p.line
             << ", \"columns\": "
             << (p.firstColumn > 0 ? jsonColumns(p.firstColumn, p.lastColumn) : "null") << ", "
             << (p.card ? jsonPlace(*p.card) : "\"card\": null")
             << ", \"field\": " << (p.field.empty() ? "null" : jsonString(p.field))
             << ", \"edit\": " << (p.edit.empty() ? "null" : jsonString(p.edit))
             << ", \"text\": " << (p.text ? jsonString(*p.text) : "null")
             << ", \"message\": " << jsonString(problemText(p)) << "}";
        first = false;
    }
    out_ << (first ? "]" : "\n      ]") << ",\n      \"problemsNotListed\": " << problemsNotListed_
         << ",\n      \"verdict\": {\"readThroughCard5\": "
         << (verdict.readThroughCard5 ? "true" : "false")
         << ", \"furtherCards\": " << (verdict.furtherCards ? "true" : "false")
         << ", \"cardsRead\": " << verdict.cardsRead << ", \"linesRead\": " << verdict.linesRead
         << ", \"warnings\": " << verdict.warnings
         << ", \"stopLine\": " << (verdict.stop ? std::to_string(verdict.stop->line) : "null")
         << ", \"summary\": " << jsonString(verdictLine(file_, verdict)) << "}\n    }";
}

void JsonReport::end(int exitStatus) {
    // With no deck the array opened by the constructor closes at once as "[]".
    out_ << (firstDeck_ ? "],\n" : "\n  ],\n") << "  \"exitStatus\": " << exitStatus << "\n}\n";
}

}  // namespace tarvelin
