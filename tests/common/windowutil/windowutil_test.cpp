// The window utilities against the fake window manager.
#include <gtest/gtest.h>

#include <memory>

#include "common/windowutil/windowutil.h"
#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

// Each instance has its own fake platform and one form without controls or timers, so no window
// state passes from one test or case to the next.
struct Fenetre {
    Fenetre() {
        platform::FormDef def;
        def.name = "essai";
        form = fake.ui().createForm(def, {}, {});
    }
    fake::WindowState& etat() { return *fake.ui().window(form->handle()); }
    // Declared before form, so it is destroyed after it: the form never outlives the platform that
    // made it.
    fake::FakePlatform fake;
    std::unique_ptr<platform::Form> form;
};

TEST(WindowUtil, AppliquerTransparenceResults) {
    struct Cas {
        int opacite;
        bool couchesPossibles;
        int resultat;
        bool superpose;  // the window is layered afterwards
        bool appliquee;  // the opacity was set
    };
    // A refused value must leave the window unlayered. 128 without system support leaves it
    // layered all the same, as the layered bit is set before the opacity call fails.
    const Cas cas[]{
        {255, true, Transparence::kApplied, true, true},      {0, true, Transparence::kApplied, true, true},
        {-1, true, Transparence::kOutOfRange, false, false},  {256, true, Transparence::kOutOfRange, false, false},
        {128, false, Transparence::kCallFailed, true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.opacite);
        Fenetre f;
        f.fake.ui().setLayeredSupported(c.couchesPossibles);
        // -1 and 256 both fit in 16 bits, so the cast hands them on unchanged to the range check.
        EXPECT_EQ(Transparence::appliquerTransparence(*f.form, static_cast<std::int16_t>(c.opacite)), c.resultat);
        EXPECT_EQ(f.etat().layered, c.superpose);
        EXPECT_EQ(f.etat().opacityApplied, c.appliquee);
        // Where nothing was applied, alpha must still be 255, the opaque start value.
        EXPECT_EQ(f.etat().alpha, c.appliquee ? c.opacite : 255);
    }
}

TEST(WindowUtil, PremierPlanKeepsPlaceAndSize) {
    Fenetre f;
    f.form->setLeft(3000);
    f.form->setTop(2000);
    const int largeur = f.form->width(), hauteur = f.form->height();
    // The second false checks that a repeated call changes nothing.
    for (const bool dessus : {true, false, false}) {
        AlwaysOnTheTop::premierPlan(*f.form, dessus);
        EXPECT_EQ(f.etat().topmost, dessus);
        EXPECT_EQ(f.form->left(), 3000);
        EXPECT_EQ(f.form->top(), 2000);
        EXPECT_EQ(f.form->width(), largeur);
        EXPECT_EQ(f.form->height(), hauteur);
    }
}

TEST(WindowUtil, DeplacerFenetreHandsTheMouseToTheWindowManager) {
    Fenetre f;
    modMoveForm::deplacerFenetre(*f.form);
    EXPECT_EQ(f.etat().movesBegun, 1);
}

}  // namespace
}  // namespace startivella
