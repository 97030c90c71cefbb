"""What each slide says and shows, independent of the producer that writes it:
titles, bullets, tables and notes in the deck's language (with English mixed
in, as real decks do), the pictures placed on it, and the outlines that make
heavy slides heavy.  Everything follows from the plan's seed."""

from __future__ import annotations

import math
import random
from dataclasses import dataclass, field

from .plan import DeckPlan

# Titles and body lines per language; a deck draws from its own language and,
# now and then, from English.
PHRASES = {
    "en": (("Quarterly results", "Launch timeline", "Risks and mitigations", "Hiring plan", "Customer feedback"),
           ("Revenue grew in every region", "Two releases shipped on time", "Support backlog halved since March",
            "Pilot customers renewed", "Cloud costs are the main risk", "Next review in four weeks")),
    "de": (("Quartalsergebnisse", "Zeitplan der Einführung", "Risiken und Maßnahmen", "Nächste Schritte"),
           ("Der Umsatz wuchs in allen Regionen", "Zwei Versionen wurden pünktlich ausgeliefert",
            "Größere Änderungen im Überblick", "Die Kosten für Rechenzentren steigen")),
    "ru": (("Итоги квартала", "План запуска", "Риски и меры", "Следующие шаги"),
           ("Выручка выросла во всех регионах", "Два релиза вышли в срок",
            "Отзывы клиентов стали лучше", "Затраты на облако — главный риск")),
    "zh": (("季度业绩", "发布时间表", "风险与对策", "下一步计划"),
           ("各地区收入均有增长", "两个版本按时发布", "客户反馈汇总", "云成本是主要风险")),
    "fr": (("Résultats trimestriels", "Calendrier de lancement", "Risques et parades", "Prochaines étapes"),
           ("Le chiffre d'affaires a progressé dans toutes les régions", "Deux versions livrées à temps",
            "Retours des clients très positifs", "Le coût du cloud reste le risque principal")),
    "ja": (("四半期の業績", "リリース計画", "リスクと対策", "次のステップ"),
           ("すべての地域で売上が伸びました", "二つのリリースを予定通り出荷", "お客様の声のまとめ", "クラウド費用が主なリスクです")),
    "ar": (("نتائج الربع", "الجدول الزمني للإطلاق", "المخاطر والحلول", "الخطوات التالية"),
           ("نمت الإيرادات في جميع المناطق", "صدر إصداران في الموعد", "ملخص آراء العملاء")),
    "es": (("Resultados del trimestre", "Calendario de lanzamiento", "Riesgos y medidas", "Próximos pasos"),
           ("Los ingresos crecieron en todas las regiones", "Dos versiones entregadas a tiempo",
            "Año fiscal en curso: señales positivas")),
    "ko": (("분기 실적", "출시 일정", "위험과 대응", "다음 단계"),
           ("모든 지역에서 매출이 증가했습니다", "두 개의 버전을 제때 출시했습니다", "고객 의견 요약")),
    "el": (("Αποτελέσματα τριμήνου", "Χρονοδιάγραμμα", "Κίνδυνοι και μέτρα", "Επόμενα βήματα"),
           ("Τα έσοδα αυξήθηκαν σε όλες τις περιοχές", "Δύο εκδόσεις παραδόθηκαν εγκαίρως")),
    "he": (("תוצאות הרבעון", "לוח זמנים להשקה", "סיכונים ומענה", "הצעדים הבאים"),
           ("ההכנסות גדלו בכל האזורים", "שתי גרסאות יצאו בזמן", "סיכום משוב הלקוחות")),
    "hi": (("तिमाही परिणाम", "लॉन्च की समय-सारणी", "जोखिम और उपाय", "अगले कदम"),
           ("सभी क्षेत्रों में राजस्व बढ़ा", "दो संस्करण समय पर जारी हुए", "ग्राहकों की राय का सारांश")),
    "th": (("ผลประกอบการรายไตรมาส", "กำหนดการเปิดตัว", "ความเสี่ยงและแนวทางแก้ไข", "ขั้นตอนถัดไป"),
           ("รายได้เติบโตในทุกภูมิภาค", "ออกสองเวอร์ชันตามกำหนด", "สรุปความคิดเห็นของลูกค้า")),
}

NOTES = ("Open with the headline number.", "Pause for questions here.", "Mention the pilot customers by name.",
         "Keep this under two minutes.", "Details are in the appendix.")


@dataclass
class SlideContent:
    kind: str                  # "title", "content", "table" or "heavy"
    title: str
    subtitle: str = ""
    bullets: list[tuple[int, str]] = field(default_factory=list)  # (level, text)
    table: list[list[str]] = field(default_factory=list)          # rows of cells, first row the header
    notes: str | None = None
    pictures: list[str] = field(default_factory=list)             # keys of media.PICTURES


def slide_contents(plan: DeckPlan) -> list[SlideContent]:
    rng = random.Random(plan.seed)
    titles, lines = PHRASES[plan.language]
    english_titles, english_lines = PHRASES["en"]

    def line() -> str:
        return rng.choice(english_lines if rng.random() < 0.2 else lines)

    slides = []
    for index in range(plan.slides):
        title = f"{rng.choice(english_titles if rng.random() < 0.2 else titles)} {index + 1}"
        if index < plan.heavy_slides:
            slide = SlideContent("heavy", title, bullets=[(0, line())])
        elif index == 0 and plan.slides > 1:
            slide = SlideContent("title", title, subtitle=f"{line()} · FY{2020 + plan.seed % 6}")
        elif index % 4 == 3:
            header = ["", "Q1", "Q2", "Q3", "Q4"]
            rows = [[line()[:18]] + [f"{rng.randint(10, 990)}" for _ in range(4)] for _ in range(5)]
            slide = SlideContent("table", title, table=[header] + rows)
        else:
            bullets = [(0 if rng.random() < 0.6 else 1, line()) for _ in range(rng.randint(3, 6))]
            slide = SlideContent("content", title, bullets=bullets)
        if plan.notes and (index + plan.seed) % 2 == 0:
            slide.notes = " ".join(rng.sample(NOTES, 2))
        slides.append(slide)
    for number, key in enumerate(plan.pictures):
        slides[number % plan.slides].pictures.append(key)
    return slides


def outline(rng: random.Random, points: int) -> list[tuple[float, float]]:
    """A closed, wobbly outline of `points` points in the unit square, like a
    traced map region or a hand-drawn shape."""
    waves = [(rng.randint(2, 9), rng.uniform(0.01, 0.035), rng.uniform(0, math.tau)) for _ in range(4)]
    result = []
    for i in range(points):
        angle = math.tau * i / points
        radius = 0.35 + sum(amplitude * math.sin(frequency * angle + phase) for frequency, amplitude, phase in waves)
        radius += rng.uniform(-0.01, 0.01)
        result.append((0.5 + radius * math.cos(angle), 0.5 + radius * math.sin(angle)))
    return result
