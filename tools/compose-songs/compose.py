#!/usr/bin/env python3
"""Writes the game's songs as sound recipes (content/sounds/songs/*.json).

Each song is described below by its tempo, key, chord progression per section and the form that
strings the sections together; melody, bass, drums and pads are laid out from it with a seeded
random generator, so running this again gives the same files. Usage: compose.py [OUTPUT_FOLDER]
"""
import json
import os
import random
import sys

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "dorian": [0, 2, 3, 5, 7, 9, 10]}


def name(midi):
    return f"{NOTE_NAMES[midi % 12]}{midi // 12 - 1}"


def env(attack=0.002, decay=0.0, sustain=1.0, release=0.01):
    return {"attack": attack, "decay": decay, "sustain": sustain, "release": release}


class Song:
    def __init__(self, plan):
        self.plan = plan
        self.rng = random.Random(plan["seed"])
        self.root = plan["root"]
        self.scale = SCALES[plan["scale"]]
        self.beats_per_bar = 4

    def degree(self, d, octave_base):
        """Scale degree d (0-based, any integer) as a MIDI note above octave_base."""
        octave, step = divmod(d, 7)
        return octave_base + self.root + 12 * octave + self.scale[step]

    def chord_tones(self, chord, octave_base):
        return [self.degree(chord + i, octave_base) for i in (0, 2, 4)]

    def bars(self):
        """(section, bar index in section, chord degree) for every bar of the song."""
        out = []
        for section in self.plan["form"]:
            for i, chord in enumerate(self.plan["sections"][section]):
                out.append((section, i, chord))
        return out

    # ---- parts ---------------------------------------------------------------------------------

    def melody(self):
        """A phrase per section, made once and played at every return of the section."""
        phrases = {}
        notes = []
        rhythms = self.plan["rhythms"]
        for section, i, chord in self.bars():
            key = (section, i)
            if section in self.plan.get("quiet_melody", []):
                notes.append({"rest": self.beats_per_bar})
                continue
            if key not in phrases:
                rhythm = self.rng.choice(rhythms)
                tones = self.chord_tones(chord, 60 + 12 * self.plan.get("melody_octave", 0))
                bar = []
                pitch = self.rng.choice(tones)
                for k, beats in enumerate(rhythm):
                    if beats < 0:
                        bar.append({"rest": -beats})
                        continue
                    if k == 0 or self.rng.random() < 0.45:
                        pitch = self.rng.choice(tones)  # strong beats and some others on chord tones
                    else:
                        # a step along the scale from the last note
                        steps = [n for n in (self.degree(d, 60 + 12 * self.plan.get("melody_octave", 0))
                                             for d in range(-3, 12)) if abs(n - pitch) <= 4 and n != pitch]
                        pitch = self.rng.choice(steps)
                    bar.append({"note": name(pitch), "beats": beats})
                phrases[key] = bar
            notes.extend(phrases[key])
        notes[-1:] = [{"note": name(self.degree(0, 60 + 12 * self.plan.get("melody_octave", 0))), "beats": 4}]
        return notes

    def bass(self):
        pattern = self.plan["bass_pattern"]  # (beats, scale step above the chord root) pairs; step None = rest
        notes = []
        for _, _, chord in self.bars():
            for beats, step in pattern:
                if step is None:
                    notes.append({"rest": beats})
                else:
                    notes.append({"note": name(self.degree(chord + step, 36)), "beats": beats})
        return notes

    def pad(self, voice):
        notes = []
        for _, _, chord in self.bars():
            notes.append({"note": name(self.chord_tones(chord, 48)[voice]), "beats": self.beats_per_bar})
        return notes

    def drum(self, part):
        """The part's one-bar pattern (1 = hit, 0 = silence, per step) over every bar; sections in
        `drumless` rest."""
        pattern = self.plan["drums"][part]
        step = self.beats_per_bar / len(pattern)
        notes = []
        for section, _, _ in self.bars():
            if section in self.plan.get("drumless", []):
                notes.append({"rest": self.beats_per_bar})
                continue
            for hit in pattern:
                if hit:
                    entry = {"beats": step}
                    if hit != 1:
                        entry["gain"] = hit
                    if part == "kick":
                        entry.update({"frequency": 150, "slideTo": 42})
                    notes.append(entry)
                else:
                    notes.append({"rest": step})
        return notes

    # ---- recipe --------------------------------------------------------------------------------

    def recipe(self):
        s = self.plan
        tempo = s["tempo"]
        total_beats = len(self.bars()) * self.beats_per_bar
        voices = [
            dict(s["melody_voice"], notes=self.melody()),
            dict(s["bass_voice"], notes=self.bass()),
        ]
        for v in range(3):
            voices.append(dict(s["pad_voice"], notes=self.pad(v)))
        drum_voices = {
            "kick": {"wave": "sine", "gain": 1.0, "gate": 0.9, "envelope": env(0.001, 0.08, 0.3, 0.12)},
            "snare": {"wave": "noise", "lowpass": 5000, "gain": 0.45, "gate": 0.6,
                      "envelope": env(0.001, 0.05, 0.3, 0.08)},
            "hat": {"wave": "noise", "lowpass": 14000, "gain": 0.16, "gate": 0.3,
                    "envelope": env(0.0005, 0.0, 1.0, 0.03)},
        }
        for part in ("kick", "snare", "hat"):
            if part in s["drums"]:
                voice = dict(drum_voices[part], notes=self.drum(part))
                voice.update(s.get("drum_overrides", {}).get(part, {}))
                voices.append(voice)
        return {
            "channels": 1,
            "gain": s["gain"],
            "seed": s["seed"],
            "tempo": tempo,
            "length": round(total_beats * 60.0 / tempo + 0.5, 3),
            "voices": voices,
        }


UPBEAT_RHYTHMS = [
    [1, 0.5, 0.5, 1, 1], [0.5, 0.5, 0.5, 0.5, 1, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 0.5, 0.5, 1],
    [1, 1, 0.5, 0.5, 1], [0.5, -0.5, 0.5, 0.5, 1, 1],
]
CALM_RHYTHMS = [[2, 2], [1, 1, 2], [3, 1], [1.5, 0.5, 2], [2, 1, 1], [-1, 1, 2]]

LEAD = {"wave": "square", "duty": 0.25, "gain": 0.34, "gate": 0.85, "lowpass": 5000,
        "envelope": env(0.004, 0.08, 0.55, 0.05)}
SOFT_LEAD = {"wave": "triangle", "gain": 0.5, "gate": 0.95, "envelope": env(0.03, 0.3, 0.6, 0.25)}
BRASS = {"wave": "saw", "gain": 0.3, "gate": 0.9, "lowpass": 2800, "envelope": env(0.02, 0.1, 0.75, 0.08)}
BASS = {"wave": "triangle", "gain": 0.85, "gate": 0.85, "envelope": env(0.004, 0.05, 0.7, 0.04)}
SAW_BASS = {"wave": "saw", "gain": 0.42, "gate": 0.8, "lowpass": 700, "envelope": env(0.004, 0.06, 0.6, 0.04)}
PAD = {"wave": "triangle", "gain": 0.1, "gate": 1.0, "envelope": env(0.2, 0.0, 1.0, 0.3)}
WARM_PAD = {"wave": "sine", "gain": 0.16, "gate": 1.0, "envelope": env(0.6, 0.0, 1.0, 0.8)}

FOUR_ON_FLOOR = {"kick": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0],
                 "snare": [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0],
                 "hat": [0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.6]}
BACKBEAT = {"kick": [1, 0, 0, 0, 0, 0, 0, 0.7, 1, 0, 1, 0, 0, 0, 0, 0],
            "snare": [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.5],
            "hat": [1, 0, 0.6, 0, 1, 0, 0.6, 0, 1, 0, 0.6, 0, 1, 0, 0.6, 0]}
BRUSHES = {"kick": [0.6, 0, 0, 0, 0, 0, 0, 0],
           "hat": [0.7, 0, 0.4, 0, 0.7, 0, 0.4, 0.3]}
MARCH = {"kick": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0],
         "snare": [0, 0, 0, 0, 1, 0, 0, 0.4, 0, 0, 0, 0, 1, 0, 0.6, 0.6],
         "hat": [1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0]}
SOFT_DRUMS = {"kick": {"gain": 0.6}, "hat": {"gain": 0.07, "lowpass": 7000}}

SONGS = {
    # gameplay: upbeat
    "SunnyRide": {
        "seed": 101, "tempo": 128, "root": 7, "scale": "major", "gain": 0.55,
        "sections": {"I": [0, 4, 5, 3], "A": [0, 4, 5, 3, 0, 4, 3, 4], "B": [3, 4, 2, 5, 3, 4, 0, 0]},
        "form": ["I", "A", "B", "A", "I", "B", "A", "I"], "drumless": [],
        "quiet_melody": ["I"], "rhythms": UPBEAT_RHYTHMS,
        "melody_voice": LEAD, "bass_voice": BASS, "pad_voice": PAD, "drums": FOUR_ON_FLOOR,
        "bass_pattern": [(0.5, 0), (0.5, None), (0.5, 0), (0.5, 7), (0.5, 0), (0.5, None), (0.5, 4), (0.5, 7)],
    },
    "ChalkLines": {
        "seed": 202, "tempo": 136, "root": 2, "scale": "dorian", "gain": 0.85,
        "sections": {"I": [0, 0, 3, 3], "A": [0, 3, 0, 4, 0, 3, 6, 4], "B": [5, 6, 0, 0, 5, 6, 4, 4]},
        "form": ["I", "A", "A", "B", "A", "B", "I", "A"], "drumless": [],
        "quiet_melody": ["I"], "rhythms": UPBEAT_RHYTHMS,
        "melody_voice": dict(LEAD, duty=0.5, gain=0.26), "bass_voice": SAW_BASS, "pad_voice": PAD, "drums": BACKBEAT,
        "bass_pattern": [(0.75, 0), (0.25, 0), (0.5, 7), (0.5, None), (0.75, 0), (0.25, 2), (0.5, 4), (0.5, 6)],
    },
    "RollingHills": {
        "seed": 303, "tempo": 120, "root": 0, "scale": "major", "gain": 0.55,
        "sections": {"I": [0, 5, 3, 4], "A": [0, 5, 3, 4, 0, 5, 3, 4], "B": [1, 4, 0, 5, 1, 4, 4, 4]},
        "form": ["I", "A", "B", "A", "B", "A", "I"], "drumless": [],
        "quiet_melody": ["I"], "rhythms": UPBEAT_RHYTHMS,
        "melody_voice": dict(LEAD, wave="triangle", gain=0.55, lowpass=None, duty=None), "bass_voice": BASS,
        "pad_voice": PAD, "drums": BACKBEAT,
        "bass_pattern": [(1, 0), (0.5, 4), (0.5, 0), (1, 7), (1, 4)],
    },
    # menu: calm
    "QuietWorkshop": {
        "seed": 404, "tempo": 80, "root": 5, "scale": "major", "gain": 0.6,
        "sections": {"A": [0, 3, 5, 4, 0, 3, 1, 4], "B": [5, 3, 0, 4, 5, 3, 4, 4]},
        "form": ["A", "B", "A", "A"], "drumless": [], "rhythms": CALM_RHYTHMS,
        "melody_voice": SOFT_LEAD, "bass_voice": dict(BASS, gain=0.6, gate=0.95), "pad_voice": WARM_PAD,
        "drums": BRUSHES, "drum_overrides": SOFT_DRUMS,
        "bass_pattern": [(2, 0), (2, 4)],
    },
    "EveningPaper": {
        "seed": 505, "tempo": 72, "root": 9, "scale": "minor", "gain": 0.6,
        "sections": {"A": [0, 5, 2, 6, 0, 5, 3, 4], "B": [3, 0, 5, 6, 3, 0, 4, 4]},
        "form": ["A", "B", "A", "B"], "drumless": ["A"], "rhythms": CALM_RHYTHMS,
        "melody_voice": dict(SOFT_LEAD, wave="sine", gain=0.55), "bass_voice": dict(BASS, gain=0.6, gate=0.95),
        "pad_voice": WARM_PAD, "drums": BRUSHES, "drum_overrides": SOFT_DRUMS,
        "bass_pattern": [(3, 0), (1, 4)],
    },
    # the final level: triumphant
    "ScoreboardSong": {
        "seed": 606, "tempo": 108, "root": 2, "scale": "major", "gain": 0.45,
        "sections": {"I": [0, 4, 0, 4], "A": [0, 3, 4, 0, 5, 3, 4, 4], "B": [3, 4, 5, 5, 3, 4, 0, 0]},
        "form": ["I", "A", "B", "A", "B", "I"], "drumless": [],
        "quiet_melody": [], "rhythms": [[1, 0.5, 0.5, 2], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 2], [1, 1, 1, 1]],
        "melody_voice": BRASS, "melody_octave": 0, "bass_voice": SAW_BASS, "pad_voice": dict(PAD, gain=0.14),
        "drums": MARCH,
        "bass_pattern": [(1, 0), (1, 4), (1, 0), (0.5, 4), (0.5, 7)],
    },
}


def strip(value):
    """Leaves out keys set to None (a voice that turns a setting of its template off)."""
    if isinstance(value, dict):
        return {k: strip(v) for k, v in value.items() if v is not None}
    if isinstance(value, list):
        return [strip(v) for v in value]
    return value


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../content/sounds/songs")
    os.makedirs(out, exist_ok=True)
    for title, plan in SONGS.items():
        recipe = strip(Song(plan).recipe())
        with open(os.path.join(out, title + ".json"), "w") as f:
            f.write(json.dumps(recipe, separators=(",", ":")) + "\n")
        print(f"{title}: {recipe['length']} s")


if __name__ == "__main__":
    main()
