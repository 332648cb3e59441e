/*
 * Keeps the arithmetic and the refusals of a counter sale. A product read by findProduct passes
 * codeRefusal and quantityRefusal before addLine turns it into a line; discountRefusal works out
 * the last line's discount and giveDiscount books it. The refusal methods leave the sale
 * unchanged, so a caller asks them first and goes on only when none comes back. SUBTOTAL_SHOP runs
 * beside ITENS_SHOP as the lines' gross values less their discounts, so lines and discounts must
 * enter through addLine and giveDiscount.
 */
#include "shop/shopsale.h"

#include "core/messages.h"
#include "core/numbers.h"
#include "settingsdata/parameterrow.h"

#include <cmath>

namespace qv::shop {
namespace {

ShopRefusal incorrect(const QString& detail)
{
    return { MENSAGENS(12), detail };
}

} // namespace

QString productCode(const QString& typed)
{
    // "123" becomes "0000000000123"; a text of 13 characters or more is returned trimmed but
    // uncut.
    const QString t = typed.trimmed();
    return t.size() >= kProductCodeChars ? t : QString(kProductCodeChars - t.size(), u'0') + t;
}

QStringList hiddenGroups(const settingsdata::ParameterRow& sacvar)
{
    // The first set with a filled value is returned whole, its empty values included: FILTROLOCAL2
    // = "05" alone gives "", "05", "", "", which also hides the products without a group.
    for (const char* prefix : { "FILTROLOCAL", "FILTRO" }) {
        QStringList four;
        bool any = false;
        for (int i = 1; i <= 4; ++i) {
            const QString v = sacvar.text(QString::fromLatin1(prefix) + QString::number(i));
            any = any || !v.isEmpty();
            four << v;
        }
        if (any)
            return four;
    }
    return {};
}

GroupFilter groupFilter(const QStringList& hidden)
{
    GroupFilter f;
    if (hidden.isEmpty())
        return f;
    QStringList names;
    // The values travel as bound parameters, :MG1 onwards, so the group texts never become part of
    // the SQL.
    for (int i = 0; i < hidden.size(); ++i) {
        const QString name = QStringLiteral(":MG%1").arg(i + 1);
        names << name;
        f.params.append({ name, hidden[i] });
    }
    f.condition = QStringLiteral("COALESCE(GRUPO, '') NOT IN (%1)").arg(names.join(QStringLiteral(", ")));
    return f;
}

std::optional<Product> findProduct(db::Connection& c, const QString& code, const GroupFilter& filter)
{
    QString sql = QStringLiteral("SELECT CODIGO, DESCRICAO, GRUPO, SALDO, PRECO_VENDA FROM Produtos WHERE CODIGO = :MCODIGO");
    if (!filter.condition.isEmpty())
        sql += QStringLiteral(" AND ") + filter.condition;
    db::Query q(c, sql);
    q.bind(QStringLiteral(":MCODIGO"), code);
    for (const auto& [name, value] : filter.params)
        q.bind(name, value);
    if (!q.first())
        return std::nullopt;
    Product p;
    p.codigo = q.text(QStringLiteral("CODIGO"));
    p.descricao = q.text(QStringLiteral("DESCRICAO"));
    p.grupo = q.text(QStringLiteral("GRUPO"));
    p.saldo = q.real(QStringLiteral("SALDO"));
    p.precoVenda = q.money(QStringLiteral("PRECO_VENDA"));
    return p;
}

Money SaleLine::gross() const
{
    return unitPrice.times(quantity, 4, Rounding::HalfEven);
}

void ShopSale::clear()
{
    ITENS_SHOP.clear();
    SUBTOTAL_SHOP = Money();
    MATRICULA_SHOP.clear();
    memberName.clear();
    discountGiven = false;
    list = { QStringLiteral(" Produtos Selecionados") };
}

std::optional<ShopRefusal> ShopSale::codeRefusal(const Product& p, bool zeroStockRefused)
{
    if (zeroStockRefused && p.saldo <= 0)
        return incorrect(QStringLiteral("Venda não permitida estoque Zerado !!!"));
    return std::nullopt;
}

std::optional<ShopRefusal> ShopSale::quantityRefusal(const Product& p, const QString& typed, bool zeroStockRefused) const
{
    bool ok = false;
    const int quantity = typed.trimmed().toInt(&ok);
    if (!ok || quantity <= 0)
        return incorrect(QStringLiteral("Quantidade não pode ZERO (0)"));
    if (zeroStockRefused) {
        // Earlier lines of the same product count too: with a stock of 5 and a line of 3, typing 2
        // passes (5 is not above 5) and typing 3 is refused (6).
        double total = quantity;
        for (const SaleLine& l : ITENS_SHOP)
            if (l.code() == p.codigo)
                total += l.quantity;
        // EDTQUANTIDADEEnter recognises this refusal by its text, so the two strings must change
        // together.
        if (total > p.saldo)
            return incorrect(QStringLiteral("Quantidade superior ao Saldo"));
    }
    return std::nullopt;
}

void ShopSale::addLine(const Product& p, int quantity)
{
    SaleLine l;
    // The line has no other field for its code: code() cuts it back out of this text, which needs
    // the 13-character padding.
    l.text = productCode(p.codigo) + QStringLiteral(" ") + p.descricao;
    l.quantity = quantity;
    l.unitPrice = p.precoVenda;
    ITENS_SHOP.append(l);
    SUBTOTAL_SHOP += l.gross();
    list << QString() << p.descricao
         << QStringLiteral("%1  X  %2  =  %3").arg(quantity).arg(l.unitPrice.format(kPriceMask), l.gross().format(kPriceMask));
    discountGiven = false;
}

std::optional<Money> typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String(","))
        return std::nullopt;
    const std::optional<Decimal> d = parseTypedAmount(t);
    if (!d || d->mantissa < 0)
        return std::nullopt;
    return Money::fromDecimalChecked(*d, Rounding::HalfEven);
}

std::optional<ShopRefusal> ShopSale::discountRefusal(const QString& typed, bool percent, Money& value) const
{
    if (ITENS_SHOP.isEmpty() || SUBTOTAL_SHOP <= Money())
        return incorrect(QStringLiteral("Nenhum produto vendido"));
    const std::optional<Money> n = typedNumber(typed);
    if (!n)
        return incorrect(QStringLiteral("Valor"));
    const Money line = ITENS_SHOP.last().gross();
    // On a line of 7.50, 5 percent is 0.375 and rounds to 0.38; on 2.50 it is 0.125 and rounds to
    // 0.12.
    value = percent ? line.percent(n->toDouble(), 2, Rounding::HalfEven) : n->rounded(2, Rounding::HalfEven);
    if (value >= line)
        return incorrect(QStringLiteral("Desconto igual ou superior ao valor do item vendido"));
    return std::nullopt;
}

void ShopSale::giveDiscount(const Money& value)
{
    // Needs at least one line, as last() on an empty list is invalid. gross() stays undiscounted;
    // only the sub-total falls.
    ITENS_SHOP.last().discount = value;
    SUBTOTAL_SHOP -= value;
    list << QStringLiteral(" ") << QStringLiteral("DESCONTO  = ") + value.format(kPriceMask);
    discountGiven = true;
}

std::optional<MemberDebt> activeMember(db::Connection& c, const QString& matricula)
{
    db::Query q(c, QStringLiteral("SELECT MATRICULA, NOME, PENDENCIA FROM AlunosAtivos WHERE MATRICULA = :MMATRICULA"));
    q.bind(QStringLiteral(":MMATRICULA"), matricula);
    if (!q.first())
        return std::nullopt;
    MemberDebt m;
    m.matricula = q.text(QStringLiteral("MATRICULA"));
    m.nome = q.text(QStringLiteral("NOME"));
    m.pendencia = q.money(QStringLiteral("PENDENCIA"));
    // The second query runs only for a member who owes; the highest ID is taken as his latest
    // pending row.
    if (m.pendencia > Money()) {
        db::Query last(c,
            QStringLiteral("SELECT DESCRICAO FROM Pendencia WHERE MATRICULA = :MMATRICULA ORDER BY ID DESC")
                + c.dialect().limit(1));
        last.bind(QStringLiteral(":MMATRICULA"), matricula);
        if (last.first())
            m.lastDescription = last.text(QStringLiteral("DESCRICAO"));
    }
    return m;
}

QString debtDetail(const MemberDebt& m)
{
    return QStringLiteral("Valor pendente ") + m.pendencia.format() + QStringLiteral("\r")
        + m.lastDescription.value_or(QString());
}

} // namespace qv::shop
