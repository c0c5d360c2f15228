// The setup dialog's built-in skin text: its named elements, in document order, are the dialog's own and
// no more, and every attribute value is quoted the way the skin manager reads it.
#include "core/CmCString.h"
#include "standalone/OrbeluneSetupDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The values of every name attribute of the text, in order.
std::vector<std::string> namesIn(const std::string& text)
{
    std::vector<std::string> names;
    const std::string key = " name=\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t begin = at + key.size();
        const size_t end = text.find('"', begin);
        if (end == std::string::npos)
            break;
        names.push_back(text.substr(begin, end - begin));
    }
    return names;
}

TEST(OrbeluneSetupDialogText, NamesTheSchemeColoursAndTheTemplatesControlsAndNothingElse)
{
    const std::string text = OrbeluneSetupDialog::getSkinText().text();
    EXPECT_EQ(std::string::npos, text.find('\'')) << "every single quote became a double quote";
    const std::vector<std::string> expected = {
        "valuebar", "valuebarback", "valuebarhandle", "OrbeluneSetup",
        // driver mode: audio, MIDI, tempo
        "drexDevice", "routingMatrix", "drexControlPanel", "hybridMode", "midiInput", "midiReset", "tempo",
        "sigNumerator", "sigDenominator",
        // without driver: MIDI only
        "hybridMode", "midiInput", "midiReset",
        "close"};
    EXPECT_EQ(expected, namesIn(text));
}

} // namespace
