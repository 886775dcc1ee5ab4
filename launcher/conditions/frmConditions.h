#pragma once
// The window where the user sets what an entry of the launch list waits
// for. It shows the conditions it is given and hands the new ones to
// onValide; it writes nothing itself, the editor keeps them.

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/conditions/Conditions.h"
#include "launcher/launchlist/ListeLancement.h"
#include "platform/form_host.h"
#include "platform/handler.h"
#include "platform/ui.h"

namespace startivella {

class frmConditions : public platform::FormHost {
public:
    explicit frmConditions(platform::Ui& ui);

    // Shows the conditions of entry index of the list, the other entries
    // offered by their text. What it shows is taken now: a change of the
    // list while the window is open calls for montrer again (or unload).
    void montrer(const ListeLancement::Liste& liste, const Conditions::Jeu& jeu, std::size_t index);

    // OK with conditions that can be kept: the entry's index and its new
    // conditions. The window is closed before it runs.
    platform::Handler<void(std::size_t index, const Conditions::Entree& conditions)> onValide;

    platform::Bound<platform::CheckBox> chkApres{*this, "chkApres"};
    platform::Bound<platform::ListBox> lstAutre{*this, "lstAutre"};
    platform::Bound<platform::OptionButton> optApres_0{*this, "optApres", 0};
    platform::Bound<platform::OptionButton> optApres_1{*this, "optApres", 1};
    platform::Bound<platform::OptionButton> optApres_2{*this, "optApres", 2};
    platform::Bound<platform::CheckBox> chkCalme{*this, "chkCalme"};
    platform::Bound<platform::CheckBox> chkInactivite{*this, "chkInactivite"};
    platform::Bound<platform::TextBox> txtInactivite{*this, "txtInactivite"};
    platform::Bound<platform::CheckBox> chkPleinEcran{*this, "chkPleinEcran"};
    platform::Bound<platform::CheckBox> chkSansFocus{*this, "chkSansFocus"};
    platform::Bound<platform::CheckBox> chkChemin{*this, "chkChemin"};
    platform::Bound<platform::TextBox> txtChemin{*this, "txtChemin"};
    platform::Bound<platform::CheckBox> chkReseau{*this, "chkReseau"};
    platform::Bound<platform::OptionButton> optReseau_0{*this, "optReseau", 0};
    platform::Bound<platform::OptionButton> optReseau_1{*this, "optReseau", 1};
    platform::Bound<platform::TextBox> txtHote{*this, "txtHote"};
    platform::Bound<platform::TextBox> txtAttente{*this, "txtAttente"};
    platform::Bound<platform::OptionButton> optAuBout_0{*this, "optAuBout", 0};
    platform::Bound<platform::OptionButton> optAuBout_1{*this, "optAuBout", 1};
    platform::Bound<platform::OptionButton> optAuBout_2{*this, "optAuBout", 2};
    platform::Bound<platform::Button> cmdOk{*this, "cmdOk"};
    platform::Bound<platform::Button> cmdAnnuler{*this, "cmdAnnuler"};

    // The entry shown, and the list's entries that lstAutre's rows stand for.
    std::size_t index = 0;
    std::vector<std::size_t> autres;

    void cmdOk_Click();
    void cmdAnnuler_Click();

protected:
    void wire() override;

private:
    // The conditions as the controls give them, or why they cannot be kept
    // (and the control to go back to).
    struct Lecture {
        Conditions::Entree conditions;
        std::string refus;
        std::string_view fautif;  // the control to go back to: its name
        int rangFautif = -1;      // and index
    };
    Lecture lire() const;
    void afficher(const Conditions::Entree& c, const std::vector<std::string>& textes);

    Conditions::Jeu jeu_;         // as it stood when shown
    Conditions::Entree origine_;  // the entry's conditions when shown
};

}  // namespace startivella
