// The window of an entry's conditions: what it shows, what OK hands back,
// what it refuses, and how a keyboard or a screen reader finds its way in it.
#include "launcher/conditions/frmConditions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

namespace C = Conditions;

struct Fenetre {
    fake::FakePlatform fake;
    frmConditions w{fake.ui()};
    ListeLancement::Liste liste;
    C::Jeu jeu;
    std::vector<std::pair<std::size_t, C::Entree>> valides;

    Fenetre() {
        for (const char* t : {"C:\\Outils\\mail.exe", "C:\\Outils\\sync.exe", "C:\\Outils\\notes.exe"})
            liste.entrees.push_back({t, 20, 1, "20"});
        jeu.entrees.resize(liste.entrees.size());
        w.onValide = [this](std::size_t i, const C::Entree& c) { valides.emplace_back(i, c); };
    }
    void montrer(std::size_t i) { w.montrer(liste, jeu, i); }
    fake::FakeForm& form() { return *fake.ui().form("frmConditions"); }
    fake::FakeUi& ui() { return fake.ui(); }
};

// The fields the window sets, as one text: a mismatch shows which.
std::string decrit(const C::Entree& c) {
    std::string s = "apres=" + std::to_string(static_cast<int>(c.apres)) +
                    " autre=" + (c.autre ? std::to_string(*c.autre) : "-") + " chemin=" + c.chemin +
                    " reseau=" + std::to_string(static_cast<int>(c.reseau)) + " hote=" + c.hote + ":" +
                    std::to_string(c.port) + " calme=" + std::to_string(c.calme) +
                    " inactivite=" + std::to_string(c.inactiviteS) + " plein=" + std::to_string(c.pasPleinEcran) +
                    " attente=" + (c.attenteMaxS ? std::to_string(*c.attenteMaxS) : "-") +
                    " aubout=" + std::to_string(static_cast<int>(c.auBout)) + " focus=" + std::to_string(c.sansFocus);
    for (const auto& x : c.inconnus) s += " +" + x;
    return s;
}

C::Entree tout() {
    C::Entree c;
    c.apres = C::Apres::Terminee;
    c.autre = 0;
    c.chemin = "\\\\serveur\\partage";
    c.reseau = C::Reseau::Hote;
    c.hote = "imap.exemple.fr";
    c.port = 993;
    c.calme = true;
    c.inactiviteS = 30;
    c.pasPleinEcran = true;
    c.attenteMaxS = 300;
    c.auBout = C::AuBout::Prevenir;
    c.sansFocus = true;
    c.inconnus = {"plus-tard=1"};
    return c;
}

// What is shown comes back from OK untouched: each kind of condition, a
// default longest wait that stays unwritten, and fields of later versions.
TEST(FrmConditions, OkHandsBackWhatIsShown) {
    std::vector<C::Entree> cas(6);
    cas[1] = tout();
    cas[2].apres = C::Apres::Ouverte;
    cas[2].autre = 2;
    cas[2].reseau = C::Reseau::Internet;
    cas[2].auBout = C::AuBout::Passer;
    cas[3].apres = C::Apres::Fenetre;
    cas[3].autre = 0;
    cas[3].attenteMaxS = 120;  // set to the default: stays set
    cas[4].attenteMaxS = 0;
    cas[5].chemin = "E:\\";
    cas[5].inactiviteS = 1;
    for (const C::Entree& c : cas) {
        SCOPED_TRACE(decrit(c));
        Fenetre f;
        f.jeu.entrees[1] = c;
        f.montrer(1);
        ASSERT_TRUE(f.form().visible());
        EXPECT_EQ(f.form().caption(), "Startivella - Conditions");
        f.ui().click(*f.w.cmdOk);
        ASSERT_EQ(f.valides.size(), 1u);
        EXPECT_EQ(f.valides[0].first, 1u);
        EXPECT_EQ(decrit(f.valides[0].second), decrit(c));
        EXPECT_FALSE(f.w.loaded());
    }
}

TEST(FrmConditions, ShowsTheEntrysConditions) {
    Fenetre f;
    f.jeu.entrees[1] = tout();
    f.montrer(1);
    // The other entries, by their text, the entry itself left out.
    ASSERT_EQ(f.w.lstAutre->count(), 2);
    EXPECT_EQ(f.w.lstAutre->itemText(0), "C:\\Outils\\mail.exe");
    EXPECT_EQ(f.w.lstAutre->itemText(1), "C:\\Outils\\notes.exe");
    EXPECT_EQ(f.w.lstAutre->listIndex(), 0);
    EXPECT_EQ(f.w.chkApres->value(), 1);
    EXPECT_EQ(f.w.optApres_2->value(), 1);
    EXPECT_EQ(f.w.txtChemin->caption(), "\\\\serveur\\partage");
    EXPECT_EQ(f.w.optReseau_1->value(), 1);
    EXPECT_EQ(f.w.txtHote->caption(), "imap.exemple.fr:993");
    EXPECT_EQ(f.w.txtInactivite->caption(), "30");
    EXPECT_EQ(f.w.txtAttente->caption(), "300");
    EXPECT_EQ(f.w.optAuBout_2->value(), 1);
    EXPECT_EQ(f.w.chkSansFocus->value(), 1);

    // Shown again for an entry without conditions: nothing of the last one stays.
    f.montrer(2);
    EXPECT_EQ(f.w.lstAutre->itemText(1), "C:\\Outils\\sync.exe");
    EXPECT_EQ(f.w.chkApres->value(), 0);
    EXPECT_EQ(f.w.lstAutre->listIndex(), -1);
    EXPECT_EQ(f.w.chkChemin->value(), 0);
    EXPECT_EQ(f.w.chkReseau->value(), 0);
    EXPECT_EQ(f.w.txtHote->caption(), "");
    EXPECT_EQ(f.w.optAuBout_0->value(), 1);
    EXPECT_EQ(f.w.txtAttente->caption(), "120");
    EXPECT_EQ(f.w.chkSansFocus->value(), 0);
}

// What the user sets, and Enter: the conditions go to the editor.
TEST(FrmConditions, EnterHandsBackWhatWasSet) {
    Fenetre f;
    f.montrer(2);
    // Choosing the program, or filling in a box, checks its condition.
    f.ui().select(*f.w.lstAutre, 1);  // sync.exe, entry 1
    f.ui().click(*f.w.optApres_1);
    f.ui().type(*f.w.txtHote, " 192.168.1.2:8080 ");
    f.ui().type(*f.w.txtInactivite, "45");
    f.ui().type(*f.w.txtAttente, "600");
    f.ui().click(*f.w.optAuBout_1);
    // A path whose box the user unchecked again is no condition.
    f.ui().type(*f.w.txtChemin, "E:\\");
    EXPECT_EQ(f.w.chkChemin->value(), 1);
    f.ui().click(*f.w.chkChemin);
    f.ui().key(*f.w.txtAttente, platform::kKeyReturn);
    ASSERT_EQ(f.valides.size(), 1u);
    C::Entree attendu;
    attendu.apres = C::Apres::Fenetre;
    attendu.autre = 1;
    attendu.reseau = C::Reseau::Hote;
    attendu.hote = "192.168.1.2";
    attendu.port = 8080;
    attendu.inactiviteS = 45;
    attendu.attenteMaxS = 600;
    attendu.auBout = C::AuBout::Passer;
    EXPECT_EQ(f.valides[0].first, 2u);
    EXPECT_EQ(decrit(f.valides[0].second), decrit(attendu));
    EXPECT_TRUE(f.ui().messageBoxes().empty());
}

// Annuler, Escape and the close box leave the conditions as they were.
TEST(FrmConditions, CancelChangesNothing) {
    enum Sortie { Annuler, Echap, Fermer };
    for (const Sortie s : {Annuler, Echap, Fermer}) {
        SCOPED_TRACE(s);
        Fenetre f;
        f.jeu.entrees[1] = tout();
        f.montrer(1);
        f.ui().click(*f.w.chkApres);
        f.ui().type(*f.w.txtAttente, "5");
        if (s == Annuler) f.ui().click(*f.w.cmdAnnuler);
        if (s == Echap) f.ui().key(*f.w.txtAttente, platform::kKeyEscape);
        if (s == Fermer) f.ui().closeByUser(*f.w.form());
        EXPECT_FALSE(f.w.loaded());
        EXPECT_TRUE(f.valides.empty());
        f.montrer(1);
        EXPECT_EQ(f.w.chkApres->value(), 1);
        EXPECT_EQ(f.w.txtAttente->caption(), "300");
    }
}

// What cannot be kept is said in a box, the window stays open on the faulty
// control, and nothing goes to the editor.
TEST(FrmConditions, RefusesWithItsReason) {
    struct Cas {
        const char* nom;
        void (*saisir)(Fenetre&);
        const char* raison;  // a part of the box's text
        const char* fautif;
    };
    const std::vector<Cas> cas{
        {"deux programmes qui s'attendent",
         [](Fenetre& f) {
             f.ui().click(*f.w.chkApres);
             f.ui().select(*f.w.lstAutre, 0);  // mail.exe, which waits on sync.exe
         },
         "s'attendraient l'un l'autre", "lstAutre"},
        {"une boucle par un troisième",
         [](Fenetre& f) {
             f.ui().click(*f.w.chkApres);
             f.ui().select(*f.w.lstAutre, 1);  // notes.exe, which waits on mail.exe
         },
         "s'attendraient l'un l'autre", "lstAutre"},
        {"aucun programme choisi", [](Fenetre& f) { f.ui().click(*f.w.chkApres); }, "Choisissez le programme",
         "lstAutre"},
        {"pas de chemin", [](Fenetre& f) { f.ui().click(*f.w.chkChemin); }, "Indiquez le fichier", "txtChemin"},
        {"serveur sans port",
         [](Fenetre& f) {
             f.ui().click(*f.w.chkReseau);
             f.ui().click(*f.w.optReseau_1);
             f.ui().type(*f.w.txtHote, "imap.exemple.fr");
         },
         "serveur:port", "txtHote"},
        {"port trop grand",
         [](Fenetre& f) {
             f.ui().click(*f.w.chkReseau);
             f.ui().click(*f.w.optReseau_1);
             f.ui().type(*f.w.txtHote, "imap.exemple.fr:65536");
         },
         "serveur:port", "txtHote"},
        {"secondes sans clavier à 0",
         [](Fenetre& f) {
             f.ui().click(*f.w.chkInactivite);
             f.ui().type(*f.w.txtInactivite, "0");
         },
         "sans clavier ni souris", "txtInactivite"},
        {"attente négative", [](Fenetre& f) { f.ui().type(*f.w.txtAttente, "-1"); }, "L'attente maximale",
         "txtAttente"},
        {"attente en lettres", [](Fenetre& f) { f.ui().type(*f.w.txtAttente, "deux minutes"); }, "L'attente maximale",
         "txtAttente"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Fenetre f;
        // mail.exe waits on sync.exe; notes.exe on mail.exe.
        f.jeu.entrees[0].apres = C::Apres::Ouverte;
        f.jeu.entrees[0].autre = 1;
        f.jeu.entrees[2].apres = C::Apres::Terminee;
        f.jeu.entrees[2].autre = 0;
        f.montrer(1);
        c.saisir(f);
        f.ui().click(*f.w.cmdOk);
        EXPECT_TRUE(f.valides.empty());
        ASSERT_EQ(f.ui().messageBoxes().size(), 1u);
        const fake::MessageBoxCall& box = f.ui().messageBoxes()[0];
        EXPECT_NE(box.text.find(c.raison), std::string::npos) << box.text;
        EXPECT_EQ(box.title, "Startivella : Conditions");
        EXPECT_EQ(box.icon, platform::MsgIcon::Warning);
        EXPECT_EQ(box.ownerName, "frmConditions");
        ASSERT_TRUE(f.w.loaded());
        EXPECT_EQ(f.form().focused(), c.fautif);
    }
}

// A window the editor closes while the box is open is not reached again.
TEST(FrmConditions, WindowClosedUnderTheBox) {
    Fenetre f;
    f.montrer(1);
    f.ui().click(*f.w.chkChemin);
    f.ui().answerNext(platform::MsgAnswer::Ok, 1000);
    f.fake.post(500, [&f] { f.w.unload(); });
    f.ui().click(*f.w.cmdOk);
    EXPECT_FALSE(f.w.loaded());
    EXPECT_TRUE(f.valides.empty());
}

// Tab goes through the window in the table's order, each group of options
// one stop (its checked button), and Shift+Tab back.
TEST(FrmConditions, TabOrder) {
    Fenetre f;
    f.montrer(1);
    const std::vector<std::string> ordre{
        "chkApres",      "lstAutre",     "optApres",  "chkCalme",  "chkInactivite", "txtInactivite",
        "chkPleinEcran", "chkSansFocus", "chkChemin", "txtChemin", "chkReseau",     "optReseau",
        "txtHote",       "txtAttente",   "optAuBout", "cmdOk",     "cmdAnnuler",    "chkApres"};
    EXPECT_EQ(f.form().focused(), ordre[0]);
    for (std::size_t k = 1; k < ordre.size(); ++k) {
        f.ui().tab(f.form());
        EXPECT_EQ(f.form().focused(), ordre[k]) << k;
    }
    for (std::size_t k = ordre.size() - 1; k-- > 0;) {
        f.ui().tab(f.form(), true);
        EXPECT_EQ(f.form().focused(), ordre[k]) << k;
    }
}

// What a screen reader reads for each control that takes the focus.
TEST(FrmConditions, NamesForAScreenReader) {
    Fenetre f;
    f.montrer(1);
    const std::vector<std::pair<std::string, std::string>> noms{
        {"lstAutre", "Programme attendu :"},
        {"txtInactivite", "Secondes sans clavier ni souris :"},
        {"txtChemin", "Fichier, dossier, lecteur ou partage :"},
        {"txtHote", "Serveur et port (serveur:port) :"},
        {"txtAttente", "Attente maximale (secondes) :"},
        {"chkApres", "Après un autre programme"},
        {"chkSansFocus", "Lancer sans prendre le focus"},
        {"cmdAnnuler", "Annuler"},
    };
    for (const auto& [controle, nom] : noms) {
        SCOPED_TRACE(controle);
        const platform::Control* c = f.form().findControl(controle);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(f.form().accessibleName(*c), nom);
    }
    for (const platform::Control* c : f.form().controls())
        if (c->kind() != platform::ControlKind::Label) {
            EXPECT_FALSE(f.form().accessibleName(*c).empty()) << c->name();
        }
}

// 1280 x 800 at 200 %: 640 x 400 pixels at 96 dots per inch, a task bar of
// 40. The window opens inside the work area, every control inside it.
TEST(FrmConditions, InsideTheScreenAt200Percent) {
    for (const auto& [largeur, hauteur] : std::vector<std::pair<int, int>>{{1280, 800}, {640, 400}}) {
        SCOPED_TRACE(largeur);
        Fenetre f;
        f.ui().setScreenPixels(largeur, hauteur);
        f.montrer(0);
        const platform::Rect zone = f.ui().workArea();
        const fake::FakeForm& w = f.form();
        EXPECT_GE(w.left(), zone.left);
        EXPECT_GE(w.top(), zone.top);
        EXPECT_LE(w.left() + w.width(), zone.left + zone.width);
        EXPECT_LE(w.top() + w.height(), zone.top + zone.height);
        for (const platform::Control* c : w.controls()) {
            EXPECT_LE(c->left() + c->width(), w.def().clientWidth) << c->name();
            EXPECT_LE(c->top() + c->height(), w.clientHeight()) << c->name();
        }
    }
}

}  // namespace
}  // namespace startivella
