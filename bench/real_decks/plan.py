"""The corpus: which decks are built, by which producer, with how many slides,
pictures, masters and heavy slides.

The mix follows what real decks look like: most have one to five slides (the
median deck has one), about half carry pictures of 0.5-4 MB, a few have
slides of 0.5-1.7 MB of XML, and some run to 10-30 slides.  Pictures sit
more often on longer decks: a third of the one-slide decks carry them, so
the median one-slide deck is, as in real mixes, one without large media.
"""

from __future__ import annotations

from dataclasses import dataclass

OFFICE = "office"            # hand-assembled packages shaped like PowerPoint 2016's
IMPRESS = "impress"          # LibreOffice Impress saving .pptx
PYTHON_PPTX = "python-pptx"  # python-pptx's default template

LANGUAGES = ("en", "de", "ru", "zh", "fr", "ja", "ar", "es", "ko", "el", "he", "hi", "th")


@dataclass(frozen=True)
class DeckPlan:
    name: str
    producer: str
    slides: int
    pictures: tuple[str, ...]  # keys of media.PICTURES, spread over the slides
    heavy_slides: int          # the first slides are drawn with thousands of points
    heavy_kib: int             # XML size each heavy slide aims at
    masters: int
    language: str
    notes: bool
    seed: int

    @property
    def category(self) -> str:
        if self.heavy_slides:
            return "heavy-xml"
        if self.pictures:
            return "pictures"
        return "tiny" if self.slides <= 5 else "long"


# producer, slides, pictures, (heavy slides, KiB each), masters
_ROWS = (
    (OFFICE, 1, (), (0, 0), 1),
    (OFFICE, 1, ("photo-2",), (0, 0), 1),
    (OFFICE, 1, (), (0, 0), 1),
    (OFFICE, 1, (), (0, 0), 1),
    (OFFICE, 1, (), (0, 0), 2),
    (OFFICE, 1, ("photo-4",), (0, 0), 1),
    (OFFICE, 1, (), (0, 0), 1),
    (OFFICE, 1, ("photo-0.6", "shot-0.6"), (0, 0), 1),
    (OFFICE, 1, (), (0, 0), 1),
    (OFFICE, 1, ("shot-3.4",), (0, 0), 1),
    (OFFICE, 1, (), (0, 0), 2),
    (OFFICE, 1, (), (0, 0), 1),
    (OFFICE, 2, ("shot-1",), (0, 0), 1),
    (OFFICE, 2, ("photo-3",), (0, 0), 1),
    (OFFICE, 3, ("photo-1.2",), (0, 0), 1),
    (OFFICE, 4, ("shot-1.5", "photo-1.2"), (0, 0), 1),
    (OFFICE, 5, (), (0, 0), 1),
    (OFFICE, 7, ("photo-2",), (0, 0), 1),
    (OFFICE, 10, (), (0, 0), 1),
    (OFFICE, 14, ("photo-0.6", "shot-1", "photo-1.2"), (0, 0), 1),
    (OFFICE, 22, (), (0, 0), 2),
    (OFFICE, 30, ("shot-0.6", "photo-3"), (0, 0), 1),
    (OFFICE, 1, (), (1, 1600), 1),
    (OFFICE, 3, (), (2, 700), 1),
    (IMPRESS, 1, (), (0, 0), 1),
    (IMPRESS, 1, ("photo-1.2",), (0, 0), 2),
    (IMPRESS, 1, (), (0, 0), 1),
    (IMPRESS, 1, (), (0, 0), 3),
    (IMPRESS, 1, (), (0, 0), 1),
    (IMPRESS, 1, ("photo-3",), (0, 0), 1),
    (IMPRESS, 2, ("shot-1.5",), (0, 0), 1),
    (IMPRESS, 3, ("shot-1",), (0, 0), 2),
    (IMPRESS, 5, ("photo-0.6",), (0, 0), 1),
    (IMPRESS, 12, (), (0, 0), 1),
    (IMPRESS, 20, ("photo-2", "shot-0.6"), (0, 0), 2),
    (IMPRESS, 1, (), (1, 900), 1),
    (PYTHON_PPTX, 1, (), (0, 0), 1),
    (PYTHON_PPTX, 1, ("photo-2",), (0, 0), 1),
    (PYTHON_PPTX, 1, (), (0, 0), 1),
    (PYTHON_PPTX, 1, ("shot-3.4",), (0, 0), 1),
    (PYTHON_PPTX, 1, (), (0, 0), 1),
    (PYTHON_PPTX, 1, (), (0, 0), 1),
    (PYTHON_PPTX, 2, ("photo-0.6",), (0, 0), 1),
    (PYTHON_PPTX, 3, ("photo-4",), (0, 0), 1),
    (PYTHON_PPTX, 4, (), (0, 0), 1),
    (PYTHON_PPTX, 10, ("shot-1", "photo-1.2"), (0, 0), 1),
    (PYTHON_PPTX, 18, (), (0, 0), 1),
    (PYTHON_PPTX, 1, (), (1, 500), 1),
)


def corpus() -> list[DeckPlan]:
    plans = []
    for seed, (producer, slides, pictures, (heavy_slides, heavy_kib), masters) in enumerate(_ROWS):
        plans.append(DeckPlan(
            name=f"{seed:02d}-{producer}-{slides}s", producer=producer, slides=slides, pictures=pictures,
            heavy_slides=heavy_slides, heavy_kib=heavy_kib, masters=masters,
            language=LANGUAGES[seed % len(LANGUAGES)], notes=seed % 3 == 0, seed=seed,
        ))
    return plans
