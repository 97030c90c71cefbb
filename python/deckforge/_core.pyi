import os
from typing import Literal, NotRequired, TypedDict

class RunDict(TypedDict):
    text: str
    kind: Literal["text", "break", "field"]
    field_type: str | None
    font: str | None
    ea_font: str | None
    cs_font: str | None
    size_pt: float | None
    bold: bool
    italic: bool
    underline: bool
    strike: bool
    color: str | None

class ParagraphDict(TypedDict):
    runs: list[RunDict]
    text: str
    level: int
    align: str | None

class CellDict(TypedDict):
    paragraphs: list[ParagraphDict]
    text: str
    col_span: int
    row_span: int
    fill: str | None
    merged: bool

class RowDict(TypedDict):
    cells: list[CellDict]
    text: list[str]
    height: int | None

Rect = tuple[int, int, int, int]
RectPoints = tuple[float, float, float, float]

class TextShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["text"]
    rect: Rect | None
    rect_points: RectPoints | None
    paragraphs: list[ParagraphDict]
    text: str

class AutoShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["auto"]
    rect: Rect | None
    rect_points: RectPoints | None
    geometry: str | None
    fill: str | None
    stroke: str | None
    stroke_width_emu: int | None
    stroke_dash: str | None
    paragraphs: list[ParagraphDict]
    text: str | None

class ConnectorShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["connector"]
    rect: Rect | None
    rect_points: RectPoints | None
    geometry: str | None
    fill: str | None
    stroke: str | None
    stroke_width_emu: int | None
    stroke_dash: str | None

class PictureShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["picture"]
    rect: Rect | None
    rect_points: RectPoints | None
    rel_id: str
    media: str | None
    image_bytes_len: int

class GroupShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["group"]
    children: list[ShapeDict]

class PlaceholderShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["placeholder"]
    rect: Rect | None
    rect_points: RectPoints | None
    uri: str | None

class TableShapeDict(TypedDict):
    hidden: NotRequired[Literal[True]]  # only on shapes hidden with cNvPr hidden="1"
    kind: Literal["table"]
    rect: Rect | None
    rect_points: RectPoints | None
    col_widths: list[int]
    rows: list[RowDict]

ShapeDict = (
    TextShapeDict
    | AutoShapeDict
    | ConnectorShapeDict
    | PictureShapeDict
    | GroupShapeDict
    | PlaceholderShapeDict
    | TableShapeDict
)

__version__: str

def version() -> str: ...
def open(path: str | os.PathLike[str]) -> Presentation: ...
def open_bytes(data: bytes) -> Presentation: ...

class OcrLineDict(TypedDict):
    text: str
    bbox: tuple[float, float, float, float]
    confidence: float

def ocr_image(data: bytes) -> list[OcrLineDict]: ...

class PptError(Exception): ...
class PptZipError(PptError): ...
class PptXmlError(PptError): ...
class PptUnsupportedError(PptError): ...
class PptOcrError(PptError): ...

class Presentation:
    @property
    def slide_count(self) -> int: ...
    @property
    def slide_size(self) -> tuple[int, int]: ...
    @property
    def slide_size_points(self) -> tuple[float, float]: ...
    def slides(self) -> list[Slide]: ...
    def slide(self, index: int) -> Slide: ...
    def media_names(self) -> list[str]: ...
    def image_bytes(self, media_name: str) -> bytes | None: ...
    def to_text(self, *, rich: bool = False) -> str:
        """Plain text, "--- slide N ---" blocks with notes.  With rich=True each
        slide starts with its title placeholder's text and gains chart titles
        with tables of their cached series, SmartArt node text and picture lines
        (description and media name); notes come from the notes body only."""
    def to_markdown(self, *, rich: bool = False) -> str:
        """Markdown, one section per slide.  With rich=True the title placeholder
        heads the slide, charts, SmartArt and pictures are added as for
        to_text, and the text is escaped so that a CommonMark renderer shows
        it as written."""
    def to_pdf(self, *, font_map: dict[str, str] | None = None, include_hidden: bool = True) -> bytes: ...
    def _pdf_with_degradations(
        self, *, font_map: dict[str, str] | None = None, include_hidden: bool = True
    ) -> tuple[bytes, list[tuple[str, str]]]:
        """to_pdf without warnings: the PDF and one (kind, message) pair per
        degradation kind, for converters running on several threads."""
    def save_pdf(
        self, path: str | os.PathLike[str], *, font_map: dict[str, str] | None = None, include_hidden: bool = True
    ) -> None: ...

class Slide:
    @property
    def index(self) -> int: ...
    @property
    def layout_name(self) -> str | None: ...
    @property
    def master_name(self) -> str | None: ...
    @property
    def text(self) -> str: ...
    @property
    def notes(self) -> str | None: ...
    @property
    def hidden(self) -> bool:
        """True for a slide hidden from the slide show (show="0")."""
    def shapes(self) -> list[ShapeDict]: ...
