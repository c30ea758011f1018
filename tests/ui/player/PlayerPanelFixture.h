#pragma once
// A player panel with its tool bar over a fresh application context; the
// engine is the test engine (no audio) unless a test asks for the null output.
#include "AppContext.h"
#include "FakeEngine.h"
#include "PlayerController.h"
#include "player/PlayerPanel.h"
#include "player/PlayerToolBar.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "LibTestEnv.h" // readable texts in failures

#include <memory>

class PanelTest : public ::testing::Test {
protected:
    explicit PanelTest(bool fFakeEngine = true) {
        Context = std::make_unique<quorvel::context::TAppContext>(
            quorvel::context::TAppContext::TKind::Player,
            [this](quorvel::TMessageKind, const QString& fText) {
                Messages << fText;
                return false;
            });
        if (fFakeEngine) {
            auto e = std::make_unique<TFakeEngine>();
            Engine = e.get();
            Ctl().SetEngine(std::move(e));
        }
        Panel = std::make_unique<TPlayerPanel>(*Context);
        Bar = std::make_unique<TPlayerToolBar>(Ctl(), *Panel);
    }
    ~PanelTest() override {
        Bar.reset();
        Panel.reset();
        Context.reset();
    }
    TPlayerController& Ctl() { return Context->Player(); }

    // Tracks of 60 s named by their titles.
    void Add(std::initializer_list<const char*> fTitles) {
        TTrackArray a = NewTrackArray(int(fTitles.size()));
        int i = 0;
        for (const char* n : fTitles) {
            TTrack& t = *a[size_t(i++)];
            t.FilePath = QStringLiteral("/music/") + n + ".flac";
            t.Title = QString::fromUtf8(n);
            t.Composer = QStringLiteral("Satie");
            t.Composition = QStringLiteral("Gymnopédies");
            t.TrackNumber = i;
            t.Duration = 60 / 86400.0;
        }
        Ctl().AddTracksEnd(a);
    }
    // Titles of the queue in the shown order.
    QStringList Shown() const;

    std::unique_ptr<quorvel::context::TAppContext> Context;
    std::unique_ptr<TPlayerPanel> Panel;
    std::unique_ptr<TPlayerToolBar> Bar;
    TFakeEngine* Engine = nullptr;
    QStringList Messages;
};

// A silent WAV file of fSeconds (made with ffmpeg).
bool MakeSilentWav(const QString& fFile, double fSeconds);
