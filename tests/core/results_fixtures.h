// The result files of the tests, written from the formats Modtran 4 writes
// them with (fortran_writer.h): a table of every mode, blank fields, values
// that touch, several blocks, a later version's layout, a file cut short,
// rows that do not fit, plot data and listings. Each is also a file in
// tests/results/ (the fuzz targets' seeds); a test holds the files to what
// is written here. TARVELIN_WRITE_FIXTURES=1 with that test writes them anew.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/card1_record.h"
#include "core/cards/card2_record.h"
#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"
#include "core/results/results_file.h"
#include "core/results/results_layouts.h"
#include "tests/core/fortran_writer.h"

namespace tarvelin::test {

// One block of a table: its echo, header and rows, and what was written in
// each field (by the row layout's columns, a column always left blank
// holding nothing).
struct TableBlock {
    std::optional<RunMode> mode;
    std::vector<std::string> echo;
    std::vector<std::string> header;
    std::string format;
    std::vector<std::string> lines;                          // the rows
    std::vector<std::vector<std::optional<double>>> values;  // [row][field]
    std::vector<std::vector<std::string>> texts;             // [row][field], as written
    bool closed = true;
};

// Where a reading must stop, and why.
struct ExpectedProblem {
    ResultsProblemKind kind;
    std::int64_t line;
    int firstColumn;
    int lastColumn;
    std::string says;  // a part of the message
};

struct ResultsFixture {
    std::string name;  // in tests/results/
    ResultsKind kind;
    std::vector<TableBlock> blocks;  // for a table or plot data
    std::string text;
    std::optional<ExpectedProblem> problem;
    std::int64_t rowsBeforeProblem = 0;  // rows read when the reading stops
};

// The card echo Modtran 4 writes above a block: Cards 1, 2, 3, (3A1, 3A2,)
// 4, each in the deck's layout.
inline std::vector<std::string> cardEcho(RunMode mode) {
    Card1Record card1;
    card1.executionMode = static_cast<int>(mode);
    card1.modelMode = 'M';
    Card3Record card3;
    card3.observerAltitude = 100.0F;
    card3.zenithAngle = 180.0F;
    Card4Record card4;
    card4.startValue = 1000.0F;
    card4.endValue = 1100.0F;
    card4.increment = 10.0F;
    card4.fwhm = 20.0F;
    std::vector<std::string> lines = {card1Line(card1), card2Line(Card2Record{}), card3Line(card3)};
    if (mode == RunMode::solarAndThermal) {
        Card3ARecord card3a;
        card3a.dayOfYear = 180;
        lines.push_back(card3A1Line(card3a));
        lines.push_back(card3A2Line(card3a));
    }
    lines.push_back(card4Line(card4));
    for (std::string& line : lines) {
        line.erase(line.find_last_not_of('\n') + 1);  // the lines come with their line ends
    }
    return lines;
}

// Each name right-aligned over its field (the names of blank columns over
// the columns they stand in), a blank at least between two names.
inline std::string alignedHeader(const RowLayout& layout) {
    std::string header;
    for (const LayoutColumn& column : layout.columns) {
        const std::size_t end = static_cast<std::size_t>(column.lastColumn);
        const std::size_t gap = header.empty() ? 0 : 1;
        header.resize(std::max(header.size() + gap, end - column.name.size()), ' ');
        header += column.name;
    }
    return header;
}

// The values of row `step` (0, 1, ...).
using RowValues = std::function<std::vector<std::optional<double>>(double step)>;

// A block of `rows` rows written with `format` under `header`, with the
// card echo of `mode` where there is a mode and `echo` is set.
inline TableBlock tableBlock(std::optional<RunMode> mode, std::vector<std::string> header,
                             std::string format, int rows, const RowValues& values,
                             bool echo = true) {
    TableBlock block;
    block.mode = mode;
    if (mode && echo) {
        block.echo = cardEcho(*mode);
    }
    block.header = std::move(header);
    block.format = std::move(format);
    for (int i = 0; i < rows; ++i) {
        std::vector<std::string> texts;
        block.values.push_back(values(i));
        block.lines.push_back(fortranRow(block.format, block.values.back(), &texts));
        block.texts.push_back(texts);
    }
    return block;
}

// A block in a Modtran 4 layout, its header's names over their fields.
inline TableBlock modtran4Block(RunMode mode, int rows, const RowValues& values, bool echo = true) {
    return tableBlock(mode, {alignedHeader(modtran4RowLayout(mode))}, modtran4Layout(mode).format,
                      rows, values, echo);
}

// IEMSCT 2: TOT TRANS (F11.8) touches a negative PTH THRML (E11.4) in its
// first row ("0.99549598-1.4151E-18"), THRML SCT is blank (DISORT), REF SOL
// touches a negative SOL@OBS, and one value has a three-digit exponent.
inline TableBlock solarAndThermalBlock(double firstFrequency, int rows, bool echo = true) {
    return modtran4Block(
        RunMode::solarAndThermal, rows,
        [&](double step) -> std::vector<std::optional<double>> {
            return {firstFrequency + 10.0 * step,
                    0.99549598 - 0.00123456 * step,
                    step == 0 ? -1.4151e-18 : 1.2345e-7 * (step + 1.0),
                    std::nullopt,
                    2.3456e-6 * (step + 1.0),
                    3.4567e-7,
                    4.5678e-8,
                    5.6789e-9,
                    step == 2 ? 1.2345e-100 : 6.7891e-10,
                    7.8912e-6 + 1e-7 * step,
                    1.23e-5,
                    step == 1 ? -4.56e-6 : 4.56e-6,
                    0.005 * (step + 1.0)};
        },
        echo);
}

// IEMSCT 1: the solar columns blank, TOT TRANS written as E11.4.
inline TableBlock thermalBlock(int rows) {
    return modtran4Block(RunMode::thermalRadiance, rows,
                         [](double step) -> std::vector<std::optional<double>> {
                             return {2000.0 + 5.0 * step,
                                     0.81234 - 0.01 * step,
                                     4.5678e-6 + 1e-7 * step,
                                     -2.5e-9,
                                     3.3333e-7,
                                     1.1111e-8,
                                     6.0606e-6 + 2e-7 * step,
                                     0.25 + step};
                         });
}

// IEMSCT 0: eleven transmittances, -LOG COMBIN, and three more species, each
// column named by a word on each of the two header lines.
inline TableBlock transmittanceBlock(int rows) {
    const std::vector<std::string> names = {"FREQ", "COMBIN", "H2O",   "UMIX",    "O3",   "TRACE",
                                            "N2",   "H2O",    "MOLEC", "AER+CLD", "HNO3", "AER+CLD",
                                            "-LOG", "CO2",    "CO",    "CH4"};
    const std::vector<std::string> units = {"CM-1",   "TRANS", "TRANS", "TRANS", "TRANS", "TRANS",
                                            "CONT",   "CONT",  "SCAT",  "TRANS", "TRANS", "abTRNS",
                                            "COMBIN", "TRANS", "TRANS", "TRANS"};
    std::vector<std::string> joined = {"FREQ"};
    for (std::size_t i = 1; i < names.size(); ++i) {
        joined.push_back(names[i] + " " + units[i]);
    }
    RowLayout first = modtran4RowLayout(RunMode::transmittance, joined);
    RowLayout second = first;
    for (std::size_t i = 0; i < names.size(); ++i) {
        first.columns[i].name = names[i];
        second.columns[i].name = units[i];
    }
    return tableBlock(
        RunMode::transmittance, {alignedHeader(first), alignedHeader(second)},
        modtran4Layout(RunMode::transmittance).format, rows, [](double step) {
            std::vector<std::optional<double>> row = {500.0 + 2.5 * step};
            for (int column = 0; column < 11; ++column) {
                row.push_back(column == 0 ? 0.9955 - 0.1 * step : 1.0 - 0.0001 * column);
            }
            row.insert(row.end(), {0.005 + step, 0.9876, 1.0, 0.0});
            return row;
        });
}

// IEMSCT 3: the header's names do not stand over their fields, and a last
// value without a name stands at column 96.
inline TableBlock irradianceBlock(int rows) {
    return tableBlock(RunMode::solarIrradiance, {" FREQ   TRANS     SOL TR  SOLAR"},
                      modtran4Layout(RunMode::solarIrradiance).format, rows,
                      [](double step) -> std::vector<std::optional<double>> {
                          return {4000.0 + 100.0 * step, 0.8765 - 0.1 * step, 1.23e-5 + 1e-7 * step,
                                  4.56e-5, -7.891e-3};
                      });
}

// A later Modtran: names joined with '_', three more columns, read by the
// header.
inline TableBlock laterVersionBlock(int rows) {
    const std::string format = "(0P,F9.2,F11.8,1P,8E11.4,2E9.2,0P,F8.3,F7.4,1P,E10.3,0P,F11.3)";
    const std::vector<std::string> names = {"FREQ",      "TOT_TRANS", "PTH_THRML", "THRML_SCT",
                                            "SURF_EMIS", "SOL_SCAT",  "SING_SCAT", "GRND_RFLT",
                                            "DRCT_RFLT", "TOTAL_RAD", "REF_SOL",   "SOL@OBS",
                                            "DEPTH",     "DIR_EM",    "TOA_SUN",   "BBODY_T[K]"};
    RowLayout fields;  // the format's fields, named
    int column = 1;
    std::size_t name = 0;
    for (const EditDescriptor& edit : parseFortranFormat(format).descriptors) {
        if (edit.isData()) {
            fields.columns.push_back(
                {names[name++], "", column, column + edit.width - 1, "", false});
            column += edit.width;
        }
    }
    return tableBlock(RunMode::solarAndThermal, {alignedHeader(fields)}, format, rows,
                      [](double step) -> std::vector<std::optional<double>> {
                          return {600.0 + step, 0.5,    -1.4151e-18, 1e-9,   2e-9,
                                  3e-9,         4e-9,   5e-9,        6e-9,   7.25e-6 + 1e-7 * step,
                                  1.5e-5,       2.5e-5, 0.693,       0.9876, 3.21e-5,
                                  288.15 + step};
                      });
}

inline TableBlock plotBlock(double firstX, int rows) {
    return tableBlock(std::nullopt, {}, "(F10.2,1P,E12.4)", rows,
                      [&](double step) -> std::vector<std::optional<double>> {
                          return {firstX + 10.0 * step, 7.8912e-6 + 1e-7 * step};
                      });
}

inline std::string tableText(const std::vector<TableBlock>& blocks) {
    std::string text;
    for (const TableBlock& block : blocks) {
        for (const auto* lines : {&block.echo, &block.header, &block.lines}) {
            for (const std::string& line : *lines) {
                text += line + "\n";
            }
        }
        if (block.closed) {
            text += " -9999.\n";
        }
    }
    return text;
}

inline std::string plotText(const std::vector<TableBlock>& blocks) {
    std::string text;
    for (const TableBlock& block : blocks) {
        text += text.empty() ? "" : "\n";
        for (const std::string& line : block.lines) {
            text += line + "\n";
        }
    }
    return text;
}

// The line numbers of a block's rows in a table of these blocks.
inline std::int64_t firstRowLine(const std::vector<TableBlock>& blocks, std::size_t index) {
    std::int64_t line = 1;
    for (std::size_t i = 0; i <= index; ++i) {
        line += static_cast<std::int64_t>(blocks[i].echo.size() + blocks[i].header.size());
        if (i < index) {
            line += static_cast<std::int64_t>(blocks[i].lines.size()) + (blocks[i].closed ? 1 : 0);
        }
    }
    return line;
}

// `text` with columns first..last (from 1) of line `line` (from 1) replaced.
inline std::string withColumns(std::string text, std::int64_t line, int first, int last,
                               const std::string& replacement) {
    std::size_t at = 0;
    for (std::int64_t i = 1; i < line; ++i) {
        at = text.find('\n', at) + 1;
    }
    return text.replace(at + static_cast<std::size_t>(first - 1),
                        static_cast<std::size_t>(last - first + 1), replacement);
}

inline std::vector<ResultsFixture> resultsFixtures() {
    std::vector<ResultsFixture> fixtures;
    const auto table = [&](std::string name, ResultsKind kind, std::vector<TableBlock> blocks) {
        fixtures.push_back({std::move(name), kind, blocks, tableText(blocks), std::nullopt, 0});
    };
    table("transmittance.tp7", ResultsKind::spectralTable, {transmittanceBlock(5)});
    table("thermal.tp7", ResultsKind::spectralTable, {thermalBlock(5)});
    table("solar_thermal.tp7", ResultsKind::spectralTable, {solarAndThermalBlock(1000.0, 5)});
    table("two_runs.tp7", ResultsKind::spectralTable,
          {solarAndThermalBlock(1000.0, 4), thermalBlock(3)});
    table("irradiance.tp7", ResultsKind::spectralTable, {irradianceBlock(4)});
    table("later_version.tp7", ResultsKind::spectralTable, {laterVersionBlock(3)});
    // The slit-degraded table, written without a card echo.
    table("scan.7sc", ResultsKind::scanTable, {solarAndThermalBlock(1005.0, 3, false)});
    {
        std::vector<TableBlock> blocks = {plotBlock(1000.0, 4), plotBlock(2000.0, 3)};
        fixtures.push_back(
            {"spectrum.plt", ResultsKind::plotData, blocks, plotText(blocks), std::nullopt, 0});
    }
    {
        // Cut in the middle of its fourth row: no line end, no -9999.
        TableBlock block = solarAndThermalBlock(1000.0, 5);
        block.closed = false;
        std::string text = tableText({block});
        const std::size_t fourthRow = text.find(block.lines[3]);
        text.resize(fourthRow + 40);
        const std::int64_t cutLine = firstRowLine({block}, 0) + 3;
        fixtures.push_back({"cut_short.tp7",
                            ResultsKind::spectralTable,
                            {block},
                            text,
                            ExpectedProblem{ResultsProblemKind::incomplete, cutLine, 0, 0,
                                            "before the closing -9999. of block 1 (3 rows read)"},
                            3});
    }
    // Rows that do not fit: the reading stops at them, the rows before kept.
    const auto bad = [&](std::string name, std::vector<TableBlock> blocks, std::size_t row,
                         int first, int last, const std::string& replacement,
                         ExpectedProblem problem) {
        const std::int64_t line = firstRowLine(blocks, 0) + static_cast<std::int64_t>(row);
        problem.line = line;
        fixtures.push_back({std::move(name), ResultsKind::spectralTable, blocks,
                            withColumns(tableText(blocks), line, first, last, replacement), problem,
                            static_cast<std::int64_t>(row)});
    };
    const auto unreadable = [](int first, int last, std::string says) {
        return ExpectedProblem{ResultsProblemKind::unreadable, 0, first, last, std::move(says)};
    };
    // TOTAL RAD (E11.4, columns 97-107) one column to the left.
    bad("shifted_row.tp7", {solarAndThermalBlock(1000.0, 5)}, 2, 97, 107, "7.8912E-06 ",
        unreadable(97, 107, "does not end at column 107, where the field ends"));
    bad("text_in_number.tp7", {solarAndThermalBlock(1000.0, 5)}, 1, 97, 107, " 7.89l2E-06",
        unreadable(97, 107,
                   "TOTAL RAD (E11.4, columns 97-107): \" 7.89l2E-06\": text where a "
                   "number stands"));
    bad("asterisks.tp7", {solarAndThermalBlock(1000.0, 5)}, 3, 126, 133, "********",
        unreadable(126, 133, "asterisks"));
    // IEMSCT 1 writes nothing in SOL SCAT (columns 53-63).
    bad("text_in_blank_column.tp7", {thermalBlock(5)}, 1, 53, 63, " 1.0000E-06",
        unreadable(53, 63, "text where Modtran 4, IEMSCT 1 writes nothing"));
    bad("row_too_long.tp7", {solarAndThermalBlock(1000.0, 5)}, 4, 134, 133, "   1.5",
        unreadable(137, 139, "text after column 133"));
    {
        std::vector<TableBlock> blocks = {solarAndThermalBlock(1000.0, 2)};
        blocks[0].header = {" FREQ  TRANS  TOTAL RAD"};
        const std::int64_t header = static_cast<std::int64_t>(blocks[0].echo.size()) + 1;
        fixtures.push_back({"wrong_header.tp7", ResultsKind::spectralTable, blocks,
                            tableText(blocks),
                            ExpectedProblem{ResultsProblemKind::unreadable, header, 0, 0,
                                            "is not the one Modtran 4 writes for IEMSCT 2"},
                            0});
    }
    const auto listing = [&](std::string name, std::string text) {
        fixtures.push_back(
            {std::move(name), ResultsKind::listing, {}, std::move(text), std::nullopt, 0});
    };
    listing("failed.tp6",
            "1\n"
            "                    ***** MODTRAN 4 *****\n"
            "\n"
            "  WARNING:  THE H2O COLUMN EXCEEDS THE TROPICAL MODEL'S\n"
            "  NUMBER OF ERRORS IN THE PROFILE =    0\n"
            " Warning from DISORT: the single scattering albedo is near 1\n"
            " MIRRORED SURFACE, TERRORS AND ERRORLESS WORDS ARE NOT ERRORS\n"
            " Error in RDBAND: the band model cannot be read\n"
            " DATA/B2001_01.BIN does not exist.\n");
    listing("clean.tp6",
            "1\n"
            "                    ***** MODTRAN 4 *****\n"
            "  CARD 1 *****T   7    2    2    0    0\n"
            "  WARNING:  THE SURFACE TEMPERATURE IS TAKEN FROM THE PROFILE\n"
            " INTEGRATED RADIANCE =    1.234E-03  WATTS CM-2 STER-1\n");
    // A run of one frequency (V1 equal to V2).
    table("one_point.tp7", ResultsKind::spectralTable, {transmittanceBlock(1)});
    return fixtures;
}

}  // namespace tarvelin::test
