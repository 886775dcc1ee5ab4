// The window of an entry's conditions.
#include "launcher/conditions/frmConditions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

namespace startivella {

namespace {

using platform::ControlDef;
using platform::ControlKind;

// A day: longer than any log-on, short of any overflow.
constexpr int kSecondesMax = 86400;

// The button named here must be a row of kControls. The width leaves the same margin of 120 on
// both sides: the left column starts at 120, and the right one ends at 4440 + 3960 = 8400 of 8520.
const platform::FormDef kForm{
    .name = "frmConditions",
    .caption = "Startivella - Conditions",
    .clientWidth = 8520,
    .clientHeight = 4920,
    .border = platform::BorderStyle::Fixed,
    .icon = "APPICON",
    .defaultButton = "cmdOk",
    .escapeCloses = true,
};

// The table's order is the Tab order; each label goes just before the box
// or list it names for screen readers. Sized to fit a 1280 x 800 screen at
// 200 % (640 x 400 pixels at 96 dots per inch) with its task bar.
constexpr std::array kControls{
    // The left column: the other programs, the machine, the user.
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkApres",
               .caption = "Après un autre programme",
               .left = 120,
               .top = 120,
               .width = 4080,
               .height = 255},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblAutre",
               .caption = "Programme attendu :",
               .left = 360,
               .top = 420,
               .width = 3840,
               .height = 255},
    ControlDef{
        .kind = ControlKind::ListBox, .name = "lstAutre", .left = 360, .top = 660, .width = 3840, .height = 1275},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optApres",
               .caption = "Une fois lancé",
               .left = 360,
               .top = 2010,
               .width = 3840,
               .height = 255,
               .index = 0},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optApres",
               .caption = "Quand il affiche une fenêtre",
               .left = 360,
               .top = 2280,
               .width = 3840,
               .height = 255,
               .index = 1},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optApres",
               .caption = "Quand il s'est terminé",
               .left = 360,
               .top = 2550,
               .width = 3840,
               .height = 255,
               .index = 2},
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkCalme",
               .caption = "Quand la machine est au calme",
               .left = 120,
               .top = 2940,
               .width = 4080,
               .height = 255},
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkInactivite",
               .caption = "Quand l'utilisateur est inactif",
               .left = 120,
               .top = 3300,
               .width = 4080,
               .height = 255},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblInactivite",
               .caption = "Secondes sans clavier ni souris :",
               .left = 360,
               .top = 3630,
               .width = 3120,
               .height = 255},
    ControlDef{.kind = ControlKind::TextBox,
               .name = "txtInactivite",
               .left = 3540,
               .top = 3600,
               .width = 660,
               .height = 315,
               .align = platform::Align::Right},
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkPleinEcran",
               .caption = "Sans plein écran ni présentation",
               .left = 120,
               .top = 4020,
               .width = 4080,
               .height = 255},
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkSansFocus",
               .caption = "Lancer sans prendre le focus",
               .left = 120,
               .top = 4440,
               .width = 4080,
               .height = 255},
    // The right column: the disk, the network, the longest wait.
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkChemin",
               .caption = "Quand un chemin existe",
               .left = 4440,
               .top = 120,
               .width = 3960,
               .height = 255},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblChemin",
               .caption = "Fichier, dossier, lecteur ou partage :",
               .left = 4680,
               .top = 420,
               .width = 3720,
               .height = 255},
    ControlDef{
        .kind = ControlKind::TextBox, .name = "txtChemin", .left = 4680, .top = 660, .width = 3720, .height = 315},
    ControlDef{.kind = ControlKind::CheckBox,
               .name = "chkReseau",
               .caption = "Quand le réseau est là",
               .left = 4440,
               .top = 1080,
               .width = 3960,
               .height = 255},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optReseau",
               .caption = "Internet accessible",
               .left = 4680,
               .top = 1380,
               .width = 3720,
               .height = 255,
               .index = 0},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optReseau",
               .caption = "Un serveur accepte la connexion",
               .left = 4680,
               .top = 1650,
               .width = 3720,
               .height = 255,
               .index = 1},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblHote",
               .caption = "Serveur et port (serveur:port) :",
               .left = 4920,
               .top = 1950,
               .width = 3480,
               .height = 255},
    ControlDef{
        .kind = ControlKind::TextBox, .name = "txtHote", .left = 4920, .top = 2190, .width = 3480, .height = 315},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblAttente",
               .caption = "Attente maximale (secondes) :",
               .left = 4440,
               .top = 2670,
               .width = 2820,
               .height = 255},
    ControlDef{.kind = ControlKind::TextBox,
               .name = "txtAttente",
               .left = 7320,
               .top = 2640,
               .width = 1080,
               .height = 315,
               .align = platform::Align::Right},
    ControlDef{.kind = ControlKind::Label,
               .name = "lblAuBout",
               .caption = "Une fois l'attente dépassée :",
               .left = 4440,
               .top = 3030,
               .width = 3960,
               .height = 255},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optAuBout",
               .caption = "Lancer quand même",
               .left = 4680,
               .top = 3300,
               .width = 3720,
               .height = 255,
               .index = 0},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optAuBout",
               .caption = "Ne pas lancer",
               .left = 4680,
               .top = 3570,
               .width = 3720,
               .height = 255,
               .index = 1},
    ControlDef{.kind = ControlKind::OptionButton,
               .name = "optAuBout",
               .caption = "Prévenir et lancer",
               .left = 4680,
               .top = 3840,
               .width = 3720,
               .height = 255,
               .index = 2},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdOk",
               .caption = "OK",
               .left = 5880,
               .top = 4380,
               .width = 1215,
               .height = 375},
    ControlDef{.kind = ControlKind::Button,
               .name = "cmdAnnuler",
               .caption = "Annuler",
               .left = 7185,
               .top = 4380,
               .width = 1215,
               .height = 375},
};

// Only spaces and tabs are trimmed. The result is a view into the caller's text, so it must not
// outlive that text.
std::string_view sansBlancs(std::string_view t) {
    const auto debut = t.find_first_not_of(" \t");
    if (debut == std::string_view::npos) return {};
    // A character other than a blank was found above, so the search from the end finds one too,
    // and the length is at least 1: for "  ab " it is 3 - 2 + 1 = 2.
    return t.substr(debut, t.find_last_not_of(" \t") - debut + 1);
}

// Whole seconds within min .. kSecondesMax, digits only.
std::optional<int> secondes(std::string_view t, int min) {
    t = sansBlancs(t);
    int v = 0;
    // from_chars stops at the first character that is not a digit and still reports success, so
    // "90s" gives 90. Comparing fin with the end of the text is what refuses it.
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The test for empty text comes first because front() needs a character. A number too large
    // for an int is refused through ec, and one that fits, such as 90000, by the upper bound.
    if (t.empty() || t.front() == '-' || t.front() == '+' || ec != std::errc() || fin != t.data() + t.size() ||
        v < min || v > kSecondesMax)
        return std::nullopt;
    return v;
}

// "serveur:port": the port after the last colon, 1 to 65535.
std::optional<std::pair<std::string, std::uint16_t>> hoteEtPort(std::string_view t) {
    t = sansBlancs(t);
    // Searching from the right lets the server part hold colons of its own: "::1:80" gives "::1"
    // and 80. A text with no colon, or with nothing before it, is refused.
    const auto deux = t.rfind(':');
    if (deux == std::string_view::npos || deux == 0) return std::nullopt;
    const std::string_view chiffres = t.substr(deux + 1);
    // Read into an unsigned wider than the port, so that 70000 is seen and refused rather than
    // wrapped to 4464 by the cast below. An unsigned also makes from_chars refuse a minus sign.
    unsigned port = 0;
    const auto [fin, ec] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), port);
    if (chiffres.empty() || ec != std::errc() || fin != chiffres.data() + chiffres.size() || port == 0 || port > 65535)
        return std::nullopt;
    return std::pair{std::string(t.substr(0, deux)), static_cast<std::uint16_t>(port)};
}

// Works in one direction: text that is not blank checks the box, but emptying the text leaves it
// checked, and `lire` then refuses the blank field if the user presses OK.
void cocherSiRempli(const platform::TextBox& texte, platform::CheckBox& coche) {
    if (!sansBlancs(texte.caption()).empty()) coche.setValue(1);
}

}  // namespace

// Only hands over the two tables; the window itself is loaded by the first call to `montrer`.
frmConditions::frmConditions(platform::Ui& ui) : FormHost(ui, kForm, kControls) {}

void frmConditions::wire() {
    // What the user fills in for a condition sets it; unchecking it again
    // keeps the text but no longer waits for it.
    lstAutre->onClick = [this] {
        // A negative index means that no row is selected, so a click that selects nothing leaves
        // the box alone.
        if (lstAutre->listIndex() >= 0) chkApres->setValue(1);
    };
    txtInactivite->onChange = [this] { cocherSiRempli(*txtInactivite, *chkInactivite); };
    txtChemin->onChange = [this] { cocherSiRempli(*txtChemin, *chkChemin); };
    // A server counts only under the second network option, so typing one selects that option as
    // well as the box. Without it, `lire` would take the Internet option and ignore the text. An
    // emptied field changes neither.
    txtHote->onChange = [this] {
        if (sansBlancs(txtHote->caption()).empty()) return;
        chkReseau->setValue(1);
        optReseau_1->setValue(1);
    };
    cmdOk->onClick = [this] { cmdOk_Click(); };
    cmdAnnuler->onClick = [this] { cmdAnnuler_Click(); };
    // Escape and the close box cancel, as Annuler does.
    form()->onCloseRequest = [this] { cmdAnnuler_Click(); };
}

// Can be called while the window is open: the state and the controls are filled again for the new
// entry, and the window stays where the user put it, since loading and centring are skipped.
void frmConditions::montrer(const ListeLancement::Liste& liste, const Conditions::Jeu& jeu, std::size_t i) {
    index = i;
    // A copy, so that `lire` checks for circular waits against the same set of entries as the rows
    // shown, whatever the caller does to its own set meanwhile.
    jeu_ = jeu;
    Conditions::ajuster(jeu_, liste.entrees.size());
    // An index beyond the list shows an entry without conditions instead of reading past the end.
    origine_ = i < jeu_.entrees.size() ? jeu_.entrees[i] : Conditions::Entree{};
    autres.clear();
    std::vector<std::string> textes;
    for (std::size_t k = 0; k < liste.entrees.size(); ++k) {
        if (k == i) continue;
        // Filled in step with the texts, so that row r of lstAutre stands for entry autres[r]. The
        // entry itself is left out: for entry 1 of a list of four, autres is {0, 2, 3}, and row 1
        // means entry 2.
        autres.push_back(k);
        textes.push_back(liste.entrees[k].chemin);
    }
    if (!loaded()) {
        load();
        // Opened in the middle of the work area, and never beyond it.
        const platform::Rect zone = ui().workArea();
        // On a work area smaller than the window the difference is negative; max then puts the
        // window at the area's left or top edge, which keeps its beginning visible.
        form()->setLeft(zone.left + std::max(0, (zone.width - form()->width()) / 2));
        form()->setTop(zone.top + std::max(0, (zone.height - form()->height()) / 2));
    }
    // Comes after the loading, as it writes to the controls, and before the window is shown, so
    // that the previous entry's values do not appear first.
    afficher(origine_, textes);
    FormHost::show();
    chkApres->setFocus();
}

// Sets every control, also for conditions that are not set, because the window may still hold
// another entry's values. Boxes and texts are given matching values, so a change handler that runs
// during the filling arrives at the same state.
void frmConditions::afficher(const Conditions::Entree& c, const std::vector<std::string>& textes) {
    while (lstAutre->count() > 0) lstAutre->removeItem(0);
    for (const std::string& t : textes) lstAutre->addItem(t);
    // Both parts are needed: a stage without an entry to wait for is shown as no condition, and
    // the test of c.autre allows it to be dereferenced below.
    const bool apres = c.apres != Conditions::Apres::Rien && c.autre;
    chkApres->setValue(apres ? 1 : 0);
    const auto rang = apres ? std::find(autres.begin(), autres.end(), *c.autre) : autres.end();
    // Turns the entry's index back into a row: with autres {0, 2, 3}, entry 2 is row 1. An entry
    // that is not among the rows gives -1 with the box still checked, and `lire` then asks for a
    // choice.
    lstAutre->setListIndex(rang == autres.end() ? -1 : static_cast<int>(rang - autres.begin()));
    // The first option is set in all cases and then replaced if need be, so one is chosen even
    // when there is no condition, ready for the user who checks the box.
    optApres_0->setValue(1);
    if (c.apres == Conditions::Apres::Fenetre) optApres_1->setValue(1);
    if (c.apres == Conditions::Apres::Terminee) optApres_2->setValue(1);

    chkCalme->setValue(c.calme ? 1 : 0);
    chkInactivite->setValue(c.inactiviteS > 0 ? 1 : 0);
    // Zero means no such condition and is shown as a blank field, since `lire` refuses 0 once the
    // box is checked.
    txtInactivite->setCaption(c.inactiviteS > 0 ? std::to_string(c.inactiviteS) : "");
    chkPleinEcran->setValue(c.pasPleinEcran ? 1 : 0);
    chkSansFocus->setValue(c.sansFocus ? 1 : 0);

    chkChemin->setValue(c.chemin.empty() ? 0 : 1);
    txtChemin->setCaption(c.chemin);
    chkReseau->setValue(c.reseau == Conditions::Reseau::Rien ? 0 : 1);
    optReseau_0->setValue(1);
    if (c.reseau == Conditions::Reseau::Hote) optReseau_1->setValue(1);
    // Written in the form that `hoteEtPort` reads, so that pressing OK without touching it gives
    // back the same server and port.
    txtHote->setCaption(c.reseau == Conditions::Reseau::Hote ? c.hote + ":" + std::to_string(c.port) : "");

    // The field shows a number even when the entry has no wait of its own; `lire` tells that case
    // apart by looking at origine_.
    txtAttente->setCaption(std::to_string(Conditions::attenteMax(c)));
    optAuBout_0->setValue(1);
    if (c.auBout == Conditions::AuBout::Passer) optAuBout_1->setValue(1);
    if (c.auBout == Conditions::AuBout::Prevenir) optAuBout_2->setValue(1);
}

// Starts from an entry without conditions and fills in what is checked, so the text left under an
// unchecked box is not kept. It stops at the first refusal; the conditions are complete only when
// refus is empty.
frmConditions::Lecture frmConditions::lire() const {
    Lecture r;
    Conditions::Entree& c = r.conditions;
    // What this version does not know of the entry goes back as it came.
    c.inconnus = origine_.inconnus;
    // Notes the reason and the control in r, then returns a copy of it for the caller to return at
    // once. The index goes with the name because option buttons share theirs.
    const auto refuser = [&r](std::string why, const platform::Control& fautif) {
        r.refus = std::move(why);
        r.fautif = fautif.name();
        r.rangFautif = fautif.index();
        return r;
    };

    if (chkApres->value()) {
        const int rang = lstAutre->listIndex();
        if (rang < 0 || static_cast<std::size_t>(rang) >= autres.size())
            return refuser("Choisissez le programme à attendre dans la liste.", *lstAutre);
        c.autre = autres[static_cast<std::size_t>(rang)];
        // Tested from the last option down, with the first as the fallback, so a stage comes out
        // even if no button were set.
        c.apres = optApres_2->value()   ? Conditions::Apres::Terminee
                  : optApres_1->value() ? Conditions::Apres::Fenetre
                                        : Conditions::Apres::Ouverte;
    }
    if (chkInactivite->value()) {
        // The minimum is 1 because 0 stands for no condition in inactiviteS: accepting it would
        // silently drop what the user has just checked.
        const auto s = secondes(txtInactivite->caption(), 1);
        if (!s)
            return refuser("Le nombre de secondes sans clavier ni souris doit être un nombre entier de 1 à " +
                               std::to_string(kSecondesMax) + ".",
                           *txtInactivite);
        c.inactiviteS = *s;
    }
    c.calme = chkCalme->value() != 0;
    c.pasPleinEcran = chkPleinEcran->value() != 0;
    c.sansFocus = chkSansFocus->value() != 0;
    if (chkChemin->value()) {
        c.chemin = std::string(sansBlancs(txtChemin->caption()));
        // Checked after trimming: an empty path means no condition, so a field of blanks under a
        // checked box has to be refused rather than stored.
        if (c.chemin.empty())
            return refuser("Indiquez le fichier, le dossier, le lecteur ou le partage attendu.", *txtChemin);
    }
    if (chkReseau->value()) {
        if (optReseau_1->value()) {
            // Read only under this option: a malformed server left in the field does not prevent
            // OK when the Internet option is chosen.
            const auto hp = hoteEtPort(txtHote->caption());
            if (!hp)
                return refuser(
                    "Indiquez le serveur et son port sous la forme serveur:port, le port étant un nombre de 1 à "
                    "65535 (par exemple imap.exemple.fr:993).",
                    *txtHote);
            c.reseau = Conditions::Reseau::Hote;
            c.hote = hp->first;
            c.port = hp->second;
        } else {
            c.reseau = Conditions::Reseau::Internet;
        }
    }
    // No box governs this field, so it must hold a number each time; 0 is accepted here. With no
    // wait set before, 120 left in place stays unset and 90 is stored; with 60 set before, typing
    // 120 stores 120.
    const auto attente = secondes(txtAttente->caption(), 0);
    if (!attente)
        return refuser(
            "L'attente maximale doit être un nombre entier de secondes, de 0 à " + std::to_string(kSecondesMax) + ".",
            *txtAttente);
    // The default left as shown stays the default, and is not written.
    if (origine_.attenteMaxS || *attente != Conditions::kAttenteParDefaut) c.attenteMaxS = *attente;
    c.auBout = optAuBout_1->value()   ? Conditions::AuBout::Passer
               : optAuBout_2->value() ? Conditions::AuBout::Prevenir
                                      : Conditions::AuBout::Ouvrir;

    // Comes last because it needs the finished entry. It can refuse only for a wait on another
    // entry, hence the list as the control to go back to.
    if (std::string why = Conditions::refus(jeu_, index, c); !why.empty()) return refuser(std::move(why), *lstAutre);
    return r;
}

// Closes the window only when the conditions can be kept; after a refusal it stays open with what
// the user typed.
void frmConditions::cmdOk_Click() {
    if (!loaded()) return;
    Lecture r = lire();
    if (!r.refus.empty()) {
        // The box dispatches events: the window may be gone once it returns.
        ui().messageBox("Ces conditions ne peuvent pas être gardées.\n\n" + r.refus, "Startivella : Conditions",
                        platform::MsgButtons::Ok, platform::MsgIcon::Warning, form());
        if (!loaded()) return;
        // The lookup by name and index may find nothing, in which case the focus stays where it
        // is.
        if (platform::Control* c = form()->findControl(r.fautif, r.rangFautif)) c->setFocus();
        return;
    }
    // Closed first: the handler may show the window again, for another entry.
    const std::size_t i = index;
    // Both the index and the conditions are in local variables by now, so the handler gets the
    // right values even if it calls `montrer`, which overwrites the members.
    unload();
    // Called through a copy, so that the function being run stays in place if the handler gives
    // onValide another value.
    const auto valide = onValide;
    if (valide) valide(i, r.conditions);
}

// Does not call onValide, so the caller's conditions stay as they were; the next `montrer` fills
// the controls afresh.
void frmConditions::cmdAnnuler_Click() { unload(); }

}  // namespace startivella
