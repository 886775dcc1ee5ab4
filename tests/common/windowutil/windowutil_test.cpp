// The window utilities against the fake window manager.
#include <gtest/gtest.h>

#include <memory>

#include "common/windowutil/windowutil.h"
#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

constexpr long kAutreStyle = 0x8;   // a bit of the extended style that must survive

struct Fenetre {
    Fenetre() {
        platform::FormDef def;
        def.name = "essai";
        form = fake.ui().createForm(def, {}, {});
        fake.ui().setWindowLong(form->handle(), platform::kGwlExStyle, kAutreStyle);
    }
    fake::WindowState& etat() { return *fake.ui().window(form->handle()); }
    fake::FakePlatform fake;
    std::unique_ptr<platform::Form> form;
};

TEST(WindowUtil, AppliquerTransparenceResults) {
    struct Cas {
        int opacite;
        bool couchesPossibles;
        int resultat;
        bool superpose;     // the layered bit is in the style afterwards
        bool appliquee;     // SetLayeredWindowAttributes took effect
    };
    const Cas cas[]{
        {255, true, Transparence::kApplied, true, true},
        {0, true, Transparence::kApplied, true, true},
        {-1, true, Transparence::kOutOfRange, false, false},
        {256, true, Transparence::kOutOfRange, false, false},
        {128, false, Transparence::kCallFailed, true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.opacite);
        Fenetre f;
        f.fake.ui().setLayeredSupported(c.couchesPossibles);
        EXPECT_EQ(Transparence::appliquerTransparence(f.fake.ui(), f.form->handle(),
                                                      static_cast<std::int16_t>(c.opacite)),
                  c.resultat);
        EXPECT_EQ(f.etat().exStyle, kAutreStyle | (c.superpose ? platform::kWsExLayered : 0));
        EXPECT_EQ(f.etat().layeredCalled, c.appliquee);
        EXPECT_EQ(f.etat().alpha, c.appliquee ? c.opacite : 255);
    }
}

TEST(WindowUtil, PremierPlanKeepsPlaceAndSize) {
    Fenetre f;
    f.form->setLeft(3000);
    f.form->setTop(2000);
    const int largeur = f.form->width(), hauteur = f.form->height();
    for (const bool dessus : {true, false, false}) {
        AlwaysOnTheTop::premierPlan(f.fake.ui(), *f.form, dessus);
        EXPECT_EQ(f.etat().topmost, dessus);
        EXPECT_EQ(f.form->left(), 3000);
        EXPECT_EQ(f.form->top(), 2000);
        EXPECT_EQ(f.form->width(), largeur);
        EXPECT_EQ(f.form->height(), hauteur);
    }
}

TEST(WindowUtil, DeplacerFenetreHandsTheMouseToTheTitleBarMove) {
    Fenetre f;
    modMoveForm::deplacerFenetre(f.fake.ui(), f.form->handle());
    EXPECT_EQ(f.fake.ui().releaseCaptureCalls(), 1);
    ASSERT_EQ(f.fake.ui().sentMessages().size(), 1u);
    const auto& m = f.fake.ui().sentMessages()[0];
    EXPECT_EQ(m.window, f.form->handle());
    EXPECT_EQ(m.message, 0xA1u);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(m.lParam, 0);
}

}  // namespace
}  // namespace startivella
