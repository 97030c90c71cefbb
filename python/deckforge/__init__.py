"""Fast, safe reading of PowerPoint .pptx decks."""

from ._core import (
    Presentation,
    PptError,
    PptOcrError,
    PptUnsupportedError,
    PptXmlError,
    PptZipError,
    Slide,
    __version__,
    open,
    ocr_image,
    open_bytes,
    version,
)

__all__ = [
    "Presentation",
    "PptError",
    "PptOcrError",
    "PptUnsupportedError",
    "PptXmlError",
    "PptZipError",
    "Slide",
    "__version__",
    "open",
    "ocr_image",
    "open_bytes",
    "version",
]
