#include "tools/content/demo_texts.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/key_table.h"
#include "tools/content/game_content.h"

namespace {

// Every caption, question and label the screens take from "system.mes" by number. A question the
// engine fills with values (screens/formatted_messages.h) has a place for each, in the order given.
std::vector<DemoText> SystemTexts() {
    // The entries are grouped by screen, not sorted by number. DemoMessageFiles looks texts up by
    // number and TwoLanguageMessages keeps the order given, so a new entry can go in any group.
    // Every string, German included, must survive CodePageText. A German question must keep the
    // same %s and %i places, in the same order, as its English text.
    return {
        // Galaxy, planet and star system
        {100, "Galaxy", "Galaxie"},
        {190, "Galaxy map", "Sternkarte"},
        {350, "Game menu", "Spielmenü"},
        {351, "Not enough fuel to fly there.", "Zu wenig Treibstoff für den Flug."},
        {481, "Fly to this place?", "Dorthin fliegen?"},
        {392, "Sign the contract with %s?", "Den Vertrag mit %s schließen?"},
        {395, "Start the flight?", "Den Flug beginnen?"},
        {490, "Minute", "Minute"},
        {491, "Hour", "Stunde"},
        {492, "Two hours", "Zwei Stunden"},
        {493, "Day", "Tag"},
        // Ship window and equipment
        {101, "Ship", "Schiff"},
        {102, "Close", "Schließen"},
        {103, "Equipment", "Ausrüstung"},
        {104, "Information", "Information"},
        {105, "Energy balance", "Energiebilanz"},
        {106, "Protection", "Schutz"},
        {118, "Discard", "Wegwerfen"},
        {122, "Throw this item away?", "Diesen Gegenstand wegwerfen?"},
        {123, "Start a new game?", "Ein neues Spiel beginnen?"},
        {150, "Weapon", "Waffe"},
        {151, "Energy", "Energie"},
        {152, "Engine", "Antrieb"},
        {153, "Shield", "Schild"},
        {154, "Grabber", "Greifer"},
        {170, "Top speed", "Höchstgeschwindigkeit"},
        {171, "Consumption", "Verbrauch"},
        {172, "Capacity", "Kapazität"},
        {173, "Charge", "Ladung"},
        {174, "Ammunition", "Munition"},
        {175, "Shots", "Schuss"},
        {176, "Damage", "Schaden"},
        {177, "Fire interval", "Schussabstand"},
        {178, "Split", "Teilen"},
        {180, "Guides", "Lenkung"},
        {183, "Your ship", "Dein Schiff"},
        {189, "Second ship", "Zweites Schiff"},
        {354, "This item does not fit this place.", "Dieser Gegenstand passt hier nicht."},
        {360, "Circle", "Kreis"},
        {361, "Angle", "Winkel"},
        {362, "Self-guided", "Selbstgelenkt"},
        {476, "Refitting", "Umrüstung"},
        {307, "Energy source lost", "Energiequelle verloren"},
        {308, "Not enough energy", "Zu wenig Energie"},
        // Damage kinds, item kinds and skills
        {107, "Impact", "Aufprall"},
        {108, "Laser", "Laser"},
        {109, "Plasma", "Plasma"},
        {110, "Heat", "Hitze"},
        {111, "Cold", "Kälte"},
        {112, "Ion", "Ionen"},
        {113, "Blast", "Explosion"},
        {114, "Acid", "Säure"},
        {115, "Radiation", "Strahlung"},
        {116, "Gravity", "Schwerkraft"},
        {200, "Energy", "Energie"},
        {201, "Shells", "Granaten"},
        {202, "Rockets", "Raketen"},
        {203, "Mines", "Minen"},
        {420, "Gunnery", "Geschütz"},
        {421, "Rocketry", "Raketen"},
        {422, "Piloting", "Fliegen"},
        {423, "Trading", "Handel"},
        {471, "Skill", "Fähigkeit"},
        {301, "Worth", "Wert"},
        {302, "Class", "Klasse"},
        {303, "Cargo room", "Laderaum"},
        {304, "Energy per shot", "Energie je Schuss"},
        {355, "Thrust", "Schub"},
        {359, "Offer", "Anbieten"},
        // Shop
        {182, "Sell", "Verkaufen"},
        {186, "There is no room for it.", "Dafür ist kein Platz."},
        {187, "Buy %s for %i cr and fit it to the ship?", "%s für %i Cr kaufen und ins Schiff einbauen?"},
        {188, "Sell this item for %i cr?", "Diesen Gegenstand für %i Cr verkaufen?"},
        {305, "%s, sell your old ship before leaving?", "%s, das alte Schiff vor dem Gehen verkaufen?"},
        {306, "%s, sell your old ship to pay for this one?", "%s, das alte Schiff für dieses verkaufen?"},
        {310, "cr", "Cr"},
        {340, "You cannot afford it.", "Das kannst du nicht bezahlen."},
        {341, "Buy the ship %s for %i cr? Your ship counts for %i cr.",
         "Das Schiff %s für %i Cr kaufen? Dein Schiff zählt %i Cr."},
        {345, "Recharge", "Aufladen"},
        {346, "Nothing needs recharging.", "Nichts muss aufgeladen werden."},
        {347, "Recharge everything for %i cr?", "Alles für %i Cr aufladen?"},
        {358, "%s does not fit your ship. Buy it anyway for %i cr?",
         "%s passt nicht ins Schiff. Trotzdem für %i Cr kaufen?"},
        {477, "Ship's items", "Im Schiff"},
        {478, "Your items", "Im Lager"},
        // Message boxes
        {117, "OK", "OK"},
        {119, "Cancel", "Abbrechen"},
        {120, "Yes", "Ja"},
        {121, "No", "Nein"},
        // Main menu, game menu, save and load
        {185, "Back", "Zurück"},
        {191, "Save game", "Spiel speichern"},
        {192, "Quit", "Beenden"},
        {193, "Options", "Optionen"},
        {195, "New game", "Neues Spiel"},
        {196, "Load game", "Spiel laden"},
        {197, "Credits", "Mitwirkende"},
        {198, "Demo", "Vorführung"},
        {199, "Campaign", "Kampagne"},
        {300, "Arcade", "Arcade"},
        {309, "No ship can fly.", "Kein Schiff kann fliegen."},
        {311, "Game", "Spiel"},
        {312, "Star system", "Sternsystem"},
        {313, "Planet", "Planet"},
        {495, "Saved on", "Gespeichert am"},
        {505, "Level", "Level"},
        {342, "Leave the game?", "Spiel verlassen?"},
        {343, "Quit the game?", "Spiel beenden?"},
        {344, "Replace this save?", "Diesen Spielstand ersetzen?"},
        {348, "One player", "Ein Spieler"},
        {349, "Two players", "Zwei Spieler"},
        {352, "Quit the flight?", "Flug beenden?"},
        {353, "Loading", "Lade"},
        {500, "Leaving", "Abflug"},
        {501, "Flight over", "Flug vorbei"},
        {506, "Three players", "Drei Spieler"},
        {507, "Four players", "Vier Spieler"},
        {510, "Scenario", "Szenario"},
        {511, "Save the players?", "Die Spieler speichern?"},
        {512,
         "The number of players must be a whole number from 1, and the starting money a whole number from 0 "
         "to 214748364.",
         "Die Zahl der Spieler muss eine ganze Zahl ab 1 sein und das Startgeld eine ganze Zahl von 0 bis "
         "214748364."},
        // Options and input settings
        {314, "Input settings", "Tasten"},
        {315, "Screen options", "Bildschirm"},
        {317, "Left", "Links"},
        {318, "Right", "Rechts"},
        {319, "Up", "Hoch"},
        {320, "Down", "Runter"},
        {321, "Fire", "Feuer"},
        {322, "Second weapon", "Zweitwaffe"},
        {323, "Change weapon", "Waffe wechseln"},
        {324, "Special", "Spezial"},
        {325, "Mouse", "Maus"},
        {396, "Joystick", "Joystick"},
        {326, "On", "An"},
        {327, "Off", "Aus"},
        {328, "Player", "Spieler"},
        {329, "Reload", "Neu laden"},
        {400, "None", "Keiner"},
        {401, "Joystick 1", "Joystick 1"},
        {402, "Joystick 2", "Joystick 2"},
        {330, "Display", "Anzeige"},
        {331, "Colours", "Farben"},
        {332, "Hardware drawing", "Hardware-Zeichnen"},
        {333, "Effects volume", "Lautstärke Effekte"},
        {334, "Music volume", "Lautstärke Musik"},
        {335, "Full screen", "Vollbild"},
        {336, "Window", "Fenster"},
        {337, "256 colours", "256 Farben"},
        {338, "High colour", "Hohe Farbtiefe"},
        {339, "The new colour depth applies after a restart.", "Die Farbtiefe gilt nach einem Neustart."},
        {356, "Show the stars", "Sterne zeigen"},
        {357, "Show the status", "Status zeigen"},
        {472, "Sound effects", "Soundeffekte"},
        // Player screen and help
        {380, "Pilot", "Pilot"},
        {381, "Quests", "Aufträge"},
        {382, "Deeds", "Taten"},
        {383, "Achievements", "Erfolge"},
        {384, "Skills", "Fähigkeiten"},
        {390, "Money", "Geld"},
        {410, "Next level at", "Nächstes Level bei"},
        {411, "Experience", "Erfahrung"},
        {470, "Free points", "Freie Punkte"},
        {473, "Tips", "Tipps"},
        {474, "On", "An"},
        {475, "Off", "Aus"},
        {479, "reached a new level", "hat ein neues Level erreicht"},
        {480, "Level", "Level"},
        // High scores
        {520, "Your name:", "Dein Name:"},
        {521, "High scores", "Bestenliste"},
    };
}

// Key names by key code: every key the game can read, named as the key table names it, in German
// where the name differs.
std::vector<DemoText> KeyNames() {
    // clang-format off
    static const std::map<int32_t, std::string> german = {
        {VK_LBUTTON, "Linke Maustaste"}, {VK_RBUTTON, "Rechte Maustaste"}, {VK_MBUTTON, "Mittlere Maustaste"},
        {VK_BACK, "Rücktaste"}, {VK_CLEAR, "Löschen"}, {VK_RETURN, "Eingabe"}, {VK_SHIFT, "Umschalt"},
        {VK_CONTROL, "Strg"}, {VK_CAPITAL, "Feststelltaste"}, {VK_SPACE, "Leertaste"}, {VK_PRIOR, "Bild auf"},
        {VK_NEXT, "Bild ab"}, {VK_END, "Ende"}, {VK_HOME, "Pos1"}, {VK_LEFT, "Links"}, {VK_UP, "Hoch"},
        {VK_RIGHT, "Rechts"}, {VK_DOWN, "Runter"}, {VK_SNAPSHOT, "Druck"}, {VK_INSERT, "Einfg"},
        {VK_DELETE, "Entf"}, {VK_LWIN, "Windows links"}, {VK_RWIN, "Windows rechts"}, {VK_APPS, "Menü"},
        {VK_NUMLOCK, "Num"}, {VK_SCROLL, "Rollen"}, {VK_LSHIFT, "Umschalt links"},
        {VK_RSHIFT, "Umschalt rechts"}, {VK_LCONTROL, "Strg links"}, {VK_RCONTROL, "Strg rechts"},
        {VK_LMENU, "Alt links"}, {VK_RMENU, "Alt Gr"}};
    // clang-format on
    std::vector<DemoText> texts;
    // Gives one entry for each key NamedKeys lists, in that list's order, so Keys.mes holds every
    // readable key even when no German name exists for it.
    for (const NamedKey& key : NamedKeys()) {
        // The map is keyed by the same int32_t key code, so a code missing from the map simply has
        // no German name.
        const auto found = german.find(key.code);
        // An empty second text makes TwoLanguageMessages leave the key out of the "Language 2"
        // block. Only the keys in the map get a German entry there.
        texts.push_back(
            {static_cast<uint32_t>(key.code), key.name, found != german.end() ? found->second : ""});
    }
    // The English name is the key table's own name, so it must pass CodePageText as well, or
    // building Keys.mes throws.
    return texts;
}

// The help and tips of every screen under the number the screen asks for (ui/help_topics.h).
std::vector<DemoText> HelpTexts() {
    // These numbers are help topic numbers, not system text numbers. Some, such as 102, 104 and
    // 182, also appear in SystemTexts, but the two lists go into separate files (Help.mes and
    // system.mes), so they do not clash.
    return {
        {3,
         "The galaxy map. Each star is a star system; the dotted circle round yours shows how far your fuel "
         "carries you. Click a star to look into its system, and there a planet to fly to it. A trip between "
         "systems costs fuel (the charge of your energy cells) and many days.",
         "Die Sternkarte. Jeder Stern ist ein Sternsystem; der gepunktete Kreis um deines zeigt, wie weit "
         "dein Treibstoff reicht. Klicke einen Stern, um in sein System zu sehen, und dort einen Planeten, "
         "um hinzufliegen. Eine Reise zwischen Systemen kostet Treibstoff (die Ladung deiner Energiezellen) "
         "und viele Tage."},
        {4,
         "Your ship. Its places hold weapons, energy cells, engines and cargo. Click an item to pick it up "
         "and a place to put it down; items that do not fit stay in the hold.",
         "Dein Schiff. Seine Plätze tragen Waffen, Energiezellen, Antriebe und Ladung. Klicke einen "
         "Gegenstand, um ihn aufzunehmen, und einen Platz, um ihn abzulegen; was nicht passt, bleibt im "
         "Laderaum."},
        {8, "Guides turn the shots of a gun. Choose a direction for each weapon place.",
         "Lenkungen drehen die Schüsse einer Waffe. Wähle für jeden Waffenplatz eine Richtung."},
        {10, "Equipment: switch items on and off, and see what each place holds.",
         "Ausrüstung: schalte Gegenstände ein und aus und sieh, was jeder Platz trägt."},
        {12, "The pilot: money, experience and level.", "Der Pilot: Geld, Erfahrung und Level."},
        {13, "Quests: the tasks your pilot has taken on and not yet finished.",
         "Aufträge: die Aufgaben, die dein Pilot übernommen und noch nicht erledigt hat."},
        {14, "Deeds: what your pilot has done so far.", "Taten: was dein Pilot bisher getan hat."},
        {15, "Achievements: the honours your pilot has earned.",
         "Erfolge: die Auszeichnungen, die dein Pilot errungen hat."},
        {16,
         "Skills: spend free points to get better at gunnery, rocketry, piloting and trading. A skill you "
         "can "
         "raise is a button, with the points its next level costs in brackets; the right button over a skill "
         "tells what it does.",
         "Fähigkeiten: Setze freie Punkte ein, um in Geschütz, Raketen, Fliegen und Handel besser zu werden. "
         "Eine Fähigkeit, die du steigern kannst, ist eine Schaltfläche, die Punkte für ihre nächste Stufe "
         "stehen in Klammern; die rechte Taste über einer Fähigkeit sagt, was sie tut."},
        {17,
         "The pilots' names. Click a name to see that pilot's pages; double-click it to type a new name. "
         "Close keeps the names typed, Escape leaves them as they were.",
         "Die Namen der Piloten. Klicke einen Namen, um die Seiten dieses Piloten zu sehen; ein Doppelklick "
         "lässt dich einen neuen Namen tippen. Schließen behält die getippten Namen, Escape lässt sie, wie "
         "sie waren."},
        {20, "Split: click it, then a stack, to take half of the stack into your hand.",
         "Teilen: klicke es und dann einen Stapel, um die Hälfte des Stapels in die Hand zu nehmen."},
        {21, "Discard: click it, then an item, to throw the item away.",
         "Wegwerfen: klicke es und dann einen Gegenstand, um ihn wegzuwerfen."},
        {22, "Information: click it, then an item, to read about the item.",
         "Information: klicke es und dann einen Gegenstand, um über ihn zu lesen."},
        {23, "Close: back to where you came from. An item in your hand goes into the hold.",
         "Schließen: zurück, woher du kamst. Ein Gegenstand in deiner Hand kommt in den Laderaum."},
        {24, "Ship: the ship's weapon places.", "Schiff: die Waffenplätze des Schiffs."},
        {25,
         "Equipment: the places of energy cells, engines, shields and grabbers. The right button over an "
         "item "
         "switches it on or off.",
         "Ausrüstung: die Plätze der Energiezellen, Antriebe, Schilde und Greifer. Die rechte Taste über "
         "einem Gegenstand schaltet ihn ein oder aus."},
        {26, "Guides: where each weapon's shots go, in nine groups.",
         "Lenkung: wohin die Schüsse jeder Waffe gehen, in neun Gruppen."},
        {27, "Ship's items: the cargo in the ship's hold, along the bottom.",
         "Im Schiff: die Ladung im Laderaum des Schiffs, unten entlang."},
        {28, "Your items: what your pilot keeps outside the ship, along the bottom.",
         "Im Lager: was dein Pilot außerhalb des Schiffs aufbewahrt, unten entlang."},
        {30,
         "The shop. Click an item in the stock to buy it; Sell, then an item of yours, sells it. Recharge "
         "fills your energy cells, which are also the fuel for travel. Information tells about the item "
         "under the pointer.",
         "Der Laden. Klicke einen Gegenstand im Angebot, um ihn zu kaufen; Verkaufen und dann einer deiner "
         "Gegenstände verkauft ihn. Aufladen füllt deine Energiezellen, die auch der Treibstoff für Reisen "
         "sind. Information erklärt den Gegenstand unter dem Zeiger."},
        {40, "Galaxy: the map of this star system, and from there of the whole galaxy.",
         "Galaxie: die Karte dieses Sternsystems und von dort die der ganzen Galaxie."},
        {41, "Game menu: save or load the game, change the options, or leave.",
         "Spielmenü: Spiel speichern oder laden, Optionen ändern oder aufhören."},
        {42,
         "The date of the game. Time runs on while you look at a star system's map, and every trip takes "
         "days.",
         "Das Datum des Spiels. Die Zeit läuft, während du die Karte eines Sternsystems ansiehst, und jede "
         "Reise dauert Tage."},
        {102, "Close: leave the shop. An item in your hand goes into your ship's hold.",
         "Schließen: den Laden verlassen. Ein Gegenstand in deiner Hand kommt in den Laderaum."},
        {104,
         "Information: click it, then an item, to read about the item. With an item in your hand it tells "
         "about that one.",
         "Information: klicke es und dann einen Gegenstand, um über ihn zu lesen. Mit einem Gegenstand in "
         "der Hand erklärt es diesen."},
        {182,
         "Sell: click it, then an item of yours, to sell the item. With an item in your hand it sells that "
         "one.",
         "Verkaufen: klicke es und dann einen deiner Gegenstände, um ihn zu verkaufen. Mit einem Gegenstand "
         "in der Hand verkauft es diesen."},
        {183, "Your ship: fit what you bought into the places of your ship.",
         "Dein Schiff: baue ein, was du gekauft hast."},
        {189, "Second ship: refit the old ship you keep beside your own until you sell it.",
         "Zweites Schiff: rüste das alte Schiff um, das du neben deinem behältst, bis du es verkaufst."},
        {310,
         "A pilot and the money the pilot has. Click the pilot you shop for to see the pilot's pages, or "
         "another pilot to shop for that one.",
         "Ein Pilot und sein Geld. Klicke den Piloten, für den du einkaufst, um seine Seiten zu sehen, oder "
         "einen anderen, um für ihn einzukaufen."},
        {345,
         "Recharge: fill your energy cells, the fuel between the planets and the stars. It costs what the "
         "charge missing is worth.",
         "Aufladen: fülle deine Energiezellen, den Treibstoff zwischen den Planeten und Sternen. Es kostet, "
         "was die fehlende Ladung wert ist."},
        {477, "Ship's items: the cargo in your ship's hold, below the stock.",
         "Im Schiff: die Ladung im Laderaum deines Schiffs, unter dem Angebot."},
        {478, "Your items: what your pilot keeps outside the ship, below the stock.",
         "Im Lager: was dein Pilot außerhalb des Schiffs aufbewahrt, unter dem Angebot."},
    };
}

}  // namespace

// Converts UTF-8 text to single-byte code page text. It copies ASCII bytes as they are and folds
// each two-byte sequence for U+00A0 to U+00FF into one byte of the same value. Any other character
// throws instead of being dropped or replaced.
std::string CodePageText(std::string_view utf8) {
    std::string text;
    // The index is advanced inside the loop as well, when a two-byte sequence is consumed, so it
    // cannot be replaced by a range-for.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<uint8_t>(utf8[i]);
        // Bytes below 0x80 are ASCII, whose UTF-8 and code page forms are the same byte. This also
        // passes "\n" in the credits text through unchanged.
        if (c < 0x80) {
            text += static_cast<char>(c);
            continue;
        }
        // Two-byte sequences of U+0080 to U+00FF: the Latin-1 letters, which the code page keeps.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            // The pre-increment consumes the continuation byte, so the loop's own ++i then moves
            // past the whole two-byte sequence.
            const auto next = static_cast<uint8_t>(utf8[++i]);
            // The low two bits of the lead byte are the top two bits of the code point, and the
            // continuation byte gives the low six. For "ü", encoded as C3 BC: (0x03 << 6) is 0xC0,
            // and 0xBC & 0x3F is 0x3C, so the code is 0xFC. For C2 A0: 0x00 | 0x20 gives 0xA0.
            const auto code = static_cast<uint8_t>((c & 0x03) << 6 | (next & 0x3F));
            // Lead byte 0xC2 followed by 0x80 to 0x9F gives codes 0x80 to 0x9F. These fail this
            // test and fall through to the throw below, so only U+00A0 and up are kept.
            if (code >= 0xA0) {
                text += static_cast<char>(code);
                continue;
            }
        }
        // This is reached by any other lead byte (three- and four-byte sequences, and lone
        // continuation bytes), by 0xC2 or 0xC3 as the last byte, and by codes below 0xA0. The
        // whole offending text is quoted in the message.
        throw std::invalid_argument("a character outside the code page in \"" + std::string(utf8) + "\"");
    }
    // The result has at most as many bytes as the input, one per character.
    return text;
}

// Turns one list of numbered two-language texts into the text of a single message file. Every text
// appears in the first block; the second block holds only the texts with a non-empty second
// string.
std::string TwoLanguageMessages(const std::vector<DemoText>& texts) {
    std::vector<MessageText> first;
    std::vector<MessageText> second;
    // Both vectors keep the order of the input list, so each block lists its numbers in the order
    // the caller gave them.
    for (const DemoText& t : texts) {
        first.push_back({t.number, CodePageText(t.first)});
        // An empty second string is skipped, not written as an empty text. For example, KeyNames
        // entries without a German name and the "Text n" placeholders exist only in "Language 1".
        if (!t.second.empty()) second.push_back({t.number, CodePageText(t.second)});
    }
    // The two header lines end in "\r\n", and each block's body comes from MessageFileText. The
    // first block always comes before the second.
    return "Language 1\r\n" + MessageFileText(first) + "Language 2\r\n" + MessageFileText(second);
}

// Puts together every message file of the demo, by name. Only system.mes is padded with
// placeholders; the other lists are written as given.
std::vector<FdEntry> DemoMessageFiles() {
    // The list is copied into a mutable vector so that placeholders can be appended after the real
    // texts. The search below covers the whole vector, so a number is filled only when no real
    // text has it.
    std::vector<DemoText> system = SystemTexts();
    // A number no screen of the demo shows still holds a text, so that a screen asking for one finds it.
    for (uint32_t n = 1; n < 700; ++n)
        if (std::none_of(system.begin(), system.end(), [n](const DemoText& t) { return t.number == n; }))
            system.push_back({n, "Text " + std::to_string(n), ""});
    return {
        {"system.mes", TwoLanguageMessages(system)},
        {"Keys.mes", TwoLanguageMessages(KeyNames())},
        {"Help.mes", TwoLanguageMessages(HelpTexts())},
        {"Copyright.mes", TwoLanguageMessages({{1, "Vondrel demo content", "Vondrel Demo-Inhalt"}})},
        {"Misc\\Credits.mes",
         TwoLanguageMessages(
             {{1,
               "Vondrel\n\nA demo game made with the project's own tools: its pictures, fonts, "
               "music and sounds are drawn and composed in code.\n\nThanks for playing.",
               "Vondrel\n\nEin Vorführspiel aus den eigenen Werkzeugen des Projekts: Bilder, "
               "Schriften, Musik und Klänge sind im Code gezeichnet und komponiert.\n\nDanke fürs "
               "Spielen."}})},
    };
}
