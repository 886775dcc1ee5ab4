// The launch list's load and save of a full file (32767 entries) on the fake
// platform, measured beside the floor of that job: the work no load and save
// can avoid, one read of the file, the whole text converted from the code
// page and back, one write of the same bytes. Prints our time over the floor's,
// and the bytes the loaded list holds on the heap; then what the log-on
// journal costs that list: the heap its recorder holds beside the list's, and
// the bytes a run's file takes, twenty of them (the runs kept) against the
// list's own file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/Launcher.h"
#include "launcher/journal/Enregistreur.h"
#include "launcher/launchlist/Commande.h"
#include "launcher/launchlist/ListeLancement.h"
#include "platform/fake/fake_platform.h"

// The bytes asked of the heap and not yet given back: every allocation
// carries its size in front of it.
namespace {
std::size_t g_octetsVivants = 0;
constexpr std::size_t kEntete = alignof(std::max_align_t);

void* allouer(std::size_t n) {
    void* bloc = std::malloc(n + kEntete);
    if (!bloc) throw std::bad_alloc();
    *static_cast<std::size_t*>(bloc) = n;
    g_octetsVivants += n;
    return static_cast<char*>(bloc) + kEntete;
}
void liberer(void* p) noexcept {
    if (!p) return;
    void* bloc = static_cast<char*>(p) - kEntete;
    g_octetsVivants -= *static_cast<std::size_t*>(bloc);
    std::free(bloc);
}
}  // namespace

void* operator new(std::size_t n) { return allouer(n); }
void* operator new[](std::size_t n) { return allouer(n); }
void operator delete(void* p) noexcept { liberer(p); }
void operator delete[](void* p) noexcept { liberer(p); }
void operator delete(void* p, std::size_t) noexcept { liberer(p); }
void operator delete[](void* p, std::size_t) noexcept { liberer(p); }

namespace {

namespace LL = startivella::ListeLancement;

const std::string kFichier = "C:\\Startivella\\datakeys_launch.dat";

// Paths as a user's list holds them: programs, documents with blanks, commas
// and accents (code page 1252 bytes), folders, and now and then a long one.
std::string fichierPlein() {
    // Octal escapes (three digits at most): a hex one would run on into the next letter or digit.
    const char* vendors[] = {"Microsoft Office", "Mozilla Firefox", "Outils", "Adobe\\Acrobat Reader DC",
                             "VideoLAN\\VLC",    "Notepad++",       "7-Zip",  "Logiciels d'\351dition"};
    const char* docs[] = {"Devis, juin.xls", "Facture n\26012 (copie).pdf", "Notes r\351union.docx",
                          "Budget 2024 \x80.xlsx", "photo.jpg"};
    std::string bytes = std::to_string(LL::kMaxEntrees) + "\r\n";
    bytes.reserve(3'000'000);
    for (int i = 0; i < LL::kMaxEntrees; ++i) {
        std::string path;
        switch (i % 4) {
            case 0:
                path = std::string("C:\\Program Files\\") + vendors[i % 8] + "\\app" + std::to_string(i) + ".exe";
                break;
            case 1:
                path =
                    std::string("C:\\Users\\Marie\\Documents\\Dossier ") + std::to_string(i / 7) + "\\" + docs[i % 5];
                break;
            case 2:
                path = "D:\\Jeux\\Partie " + std::to_string(i) + "\\";
                break;
            default:
                path = "\"C:\\Program Files (x86)\\Common Files\\Services\\outil" + std::to_string(i) +
                       ".exe\" /minimized /profile=\"Mes r\xE9glages\"";
        }
        bytes += (i % 3 == 0) ? '0' : '1';
        bytes += path;
        bytes += "\r\n";
        bytes += std::to_string((i * 37) % 600 - 10);
        bytes += "\r\n";
    }
    return bytes;
}

struct Banc {
    Banc() {
        fp.files().makeFolder("C:\\Startivella");
        fp.files().put(kFichier, fichierPlein());
    }
    fake::FakePlatform fp;
};

void BM_chargerEnregistrer(benchmark::State& state) {
    Banc banc;
    for (auto _ : state) {
        LL::Liste liste;
        LL::chargerListe(banc.fp.files(), kFichier, liste);
        bool saved = LL::enregistrerListe(banc.fp.files(), kFichier, liste);
        benchmark::DoNotOptimize(saved);
    }
}

void BM_plancher(benchmark::State& state) {
    Banc banc;
    platform::Files& files = banc.fp.files();
    for (auto _ : state) {
        auto bytes = files.read(kFichier);
        auto texte = files.fromAnsiStrict(*bytes);
        auto octets = files.toAnsi(*texte);
        bool saved = files.writeReplace(kFichier, *octets);
        benchmark::DoNotOptimize(saved);
    }
}

BENCHMARK(BM_chargerEnregistrer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plancher)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio.
class Rapport : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Rapport rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();

    // The heap the list holds once the full file is loaded: what a log-on
    // run keeps for its whole life.
    {
        Banc banc;
        const std::size_t avant = g_octetsVivants;
        LL::Liste liste;
        LL::chargerListe(banc.fp.files(), kFichier, liste);
        std::printf("the loaded list of %zu entries (%zu to open) holds %zu bytes of heap\n", liste.entrees.size(),
                    liste.aOuvrir.size(), g_octetsVivants - avant);
    }

    // The journal of a log-on run of that list, every entry opened as the
    // sequencer opens them, its file made once the start-up is over.
    {
        Banc banc;
        const std::size_t avant = g_octetsVivants;
        LL::Liste liste;
        LL::chargerListe(banc.fp.files(), kFichier, liste);
        const std::size_t liste0 = g_octetsVivants - avant;
        namespace J = startivella::journal;
        auto e = std::make_unique<J::Enregistreur>(banc.fp.platform(), liste);
        const std::size_t vide = g_octetsVivants;
        e->commencer();
        e->marque(J::Genre::Icone);
        const double t0 = banc.fp.platform().clock.now();
        e->tic(t0 + 1);
        // The fake keeps the file written in memory: that is the disk's.
        const std::string premier = banc.fp.files().get(e->fichier()).value_or(std::string());
        banc.fp.files().remove(e->fichier());
        // So is the list's own file beside it.
        const std::string dossier = startivella::JournalFichier::dossier(banc.fp.platform());
        std::vector<std::pair<std::string, std::string>> aPart;
        for (const auto& f : banc.fp.files().list(dossier, 0))
            if (startivella::JournalFichier::estNomListe(f.name))
                aPart.emplace_back(dossier + "\\" + f.name, banc.fp.files().get(dossier + "\\" + f.name).value());
        std::size_t disque = premier.capacity() + 1;
        for (const auto& [chemin, octets] : aPart) {
            banc.fp.files().remove(chemin);
            disque += chemin.capacity() + 1 + octets.capacity() + 1;
        }
        const std::size_t tenu = g_octetsVivants - vide - disque;
        banc.fp.files().put(e->fichier(), premier);
        for (const auto& [chemin, octets] : aPart) banc.fp.files().put(chemin, octets);
        aPart.clear();
        aPart.shrink_to_fit();
        std::printf("the recorder holds %zu bytes of heap over the list's %zu (%.2fx; aim <= 1.1x)\n", tenu, liste0,
                    static_cast<double>(liste0 + tenu) / static_cast<double>(liste0));
        double t = t0 + 2;
        for (const LL::AOuvrir& a : std::vector<LL::AOuvrir>(liste.aOuvrir)) {
            const std::string& texte = LL::chemin(liste, a);
            e->annonce(a.journal, t - 1);
            const std::int32_t rang = e->ouvrir(a.journal, t);
            e->resultat(rang, texte, startivella::Commande::resoudre(banc.fp.platform(), texte), 42);
            e->tic(t += 1);
        }
        e->marque(J::Genre::Fin, "Tous les programmes ont été lancés.");
        const std::size_t run = banc.fp.files().get(e->fichier()).value_or(std::string()).size();
        const std::size_t dat = banc.fp.files().get(kFichier).value_or(std::string()).size();
        // The runs of that same list share the list's own file beside them.
        std::size_t listes = 0;
        for (const auto& f : banc.fp.files().list(dossier, 0))
            if (startivella::JournalFichier::estNomListe(f.name))
                listes += banc.fp.files().get(dossier + "\\" + f.name).value_or(std::string()).size();
        const std::size_t gardes = startivella::JournalFichier::kPassagesGardes;
        const double ratio = static_cast<double>(run * gardes + listes) / static_cast<double>(dat);
        std::printf(
            "a run's journal file of the %zu entries: %zu bytes, and its list's file %zu bytes; the %zu runs kept: "
            "%.2fx the list's file of %zu bytes (aim <= 2x: %s)\n",
            liste.entrees.size(), run, listes, gardes, ratio, dat, ratio <= 2 ? "held" : "NOT held");

        // The journal window over twenty such runs, opened from an editing
        // run and closed: the heap it leaves behind.
        const std::string f = banc.fp.files().get(e->fichier()).value();
        e.reset();
        for (int jour = 1; jour <= 20; ++jour)
            banc.fp.files().put(
                dossier + "\\2026-02-" + (jour < 10 ? "0" : "") + std::to_string(jour) + "_08-00-00.csv", f);
        banc.fp.ui().setCommandLine("/edit");
        startivella::Launcher app{banc.fp.platform()};
        banc.fp.run([&] { app.main.load(); });
        const std::size_t ouvert = g_octetsVivants;
        app.vueJournal.show();
        const std::size_t montre = g_octetsVivants;
        banc.fp.ui().key(*app.vueJournal.picFrise, platform::kKeyEscape);
        const std::size_t ferme = g_octetsVivants;
        std::printf(
            "the journal window over 20 runs of the list: %zu bytes of heap once shown, %zu bytes more once closed "
            "than before (%s)\n",
            montre - ouvert, ferme - ouvert, app.vueJournal.loaded() ? "NOT closed" : "closed");
    }

    auto ours = rapport.times.find("BM_chargerEnregistrer");
    auto base = rapport.times.find("BM_plancher");
    if (ours != rapport.times.end() && base != rapport.times.end() && base->second > 0) {
        const double ratio = ours->second / base->second;
        std::printf("chargerListe + enregistrerListe / read, convert in and out, write: %.2fx (aim <= 1.5x: %s)\n",
                    ratio, ratio <= 1.5 ? "held" : "NOT held");
    }
    return 0;
}
