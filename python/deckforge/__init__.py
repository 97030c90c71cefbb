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
from . import _exception_pickling

# The errors cross process boundaries (a process pool's workers, for one).
_exception_pickling.register()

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
