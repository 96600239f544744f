/*
 * Moves rupees out of a wallet for a withdrawal and into it for a captured payment. Both handlers
 * check the request, open a transaction, map the sign-in number to its account, and then change
 * the wallet and write the matching record before one Commit. Conditional statements do the
 * deciding: a changed-row count other than 1 means refusal, answered with status 0.
 */
#include "backend/rest_wallet.h"

#include <cstdint>

#include "backend/common.h"

namespace fpsclient::backend {

namespace {

// Hundredths of a rupee as whole rupees: only positive whole amounts in the wire's 32-bit range.
std::optional<std::int64_t> WholeRupees(std::int64_t hundredths) {
  // 12500 gives 125 rupees, while 12550 is refused rather than rounded. The upper limit applies to
  // the hundredths, so the largest amount that passes is 2147483600, or 21474836 rupees.
  if (hundredths <= 0 || hundredths > INT32_MAX || hundredths % 100 != 0) return std::nullopt;
  return hundredths / 100;
}

}  // namespace

OrderedJson RestWallet::Withdraw(const Json& body) {
  auto session = IntMember(body, "userId");
  auto amount = IntMember(body, "amount");
  // Trimming comes before the emptiness test, so a field of blanks counts as missing.
  std::string beneficiary = Trimmed(TextMember(body, "beneficiaryName").value_or(""));
  std::string bank = Trimmed(TextMember(body, "bankName").value_or(""));
  std::string account = Trimmed(TextMember(body, "bankAccountNumber").value_or(""));
  std::string ifsc = Trimmed(TextMember(body, "ifscCode").value_or(""));
  auto rupees = amount ? WholeRupees(*amount) : std::nullopt;
  if (!session || !rupees || beneficiary.empty() || bank.empty() || account.empty() ||
      ifsc.empty()) {
    return Status(0);
  }
  Database& db = *context_.db;
  Transaction tx(db);
  auto id = SessionAccount(db, *session);
  if (!id) return Status(0);
  // One conditional update: two withdrawals racing for the same rupees cannot both pass.
  Statement(db, "UPDATE rest_users SET wallet = wallet - ? WHERE id = ? AND wallet >= ?", *rupees,
            *id, *rupees)
      .Run();
  if (db.Changes() != 1) {
    context_.Log("api withdrawPayment: user " + std::to_string(*id) + " lacks Rs. " +
                 std::to_string(*rupees));
    return Status(0);
  }
  // The payout details are stored in the same transaction as the debit, so neither is committed
  // without the other.
  Statement(db,
            "INSERT INTO withdrawals (user_id, rupees, beneficiary_name, bank_name, "
            "bank_account_number, ifsc_code) VALUES (?, ?, ?, ?, ?, ?)",
            *id, *rupees, beneficiary, bank, account, ifsc)
      .Run();
  tx.Commit();
  context_.Log("api withdrawPayment: Rs. " + std::to_string(*rupees) + " for user " +
               std::to_string(*id));
  return Status(1);
}

OrderedJson RestWallet::CapturePayment(const Json& body) {
  auto session = IntMember(body, "userId");
  auto amount = IntMember(body, "amount");
  // A missing tax reads as 0, which must then equal the authorised tax like any value sent.
  auto tax = IntMember(body, "amountGST").value_or(0);
  std::string paymentId = TextMember(body, "paymentId").value_or("");
  if (!session || !amount || paymentId.empty()) return Status(0);
  Database& db = *context_.db;
  Transaction tx(db);
  auto id = SessionAccount(db, *session);
  if (!id) return Status(0);
  // Only a payment the gateway authorised for this account, with the amounts it authorised; the
  // payments table takes each once.
  Statement(db,
            "INSERT OR IGNORE INTO payments (payment_id, user_id, amount, amount_gst, rupees) "
            "SELECT payment_id, user_id, amount, amount_gst, (amount - amount_gst) / 100 "
            "FROM authorized_payments WHERE payment_id = ? AND user_id = ? AND amount = ? AND "
            "amount_gst = ?",
            paymentId, *id, *amount, tax)
      .Run();
  if (db.Changes() != 1) {
    context_.Log("api capturePayment: refused for user " + std::to_string(*id) +
                 " (no such authorised payment, other amounts, or captured before)");
    return Status(0);
  }
  // The same formula as in the insert above, so the payment's row and the wallet agree: 11800 with
  // a tax of 1800 credits 100. The division drops any part of a rupee.
  const std::int64_t rupees = (*amount - tax) / 100;
  Statement(db, "UPDATE rest_users SET wallet = wallet + ? WHERE id = ? AND wallet <= ? - ?",
            rupees, *id, INT32_MAX, rupees)
      .Run();
  // A wallet without room for the credit ends the request before Commit, so the payment inserted
  // above is not committed by this path.
  if (db.Changes() != 1) return Status(0);
  std::int64_t walletPoints = 0;
  {
    // Read inside the transaction, so the answer holds the balance this credit produced.
    Statement balance(db, "SELECT wallet FROM rest_users WHERE id = ?", *id);
    if (balance.Next()) walletPoints = balance.Int(0);
  }
  tx.Commit();
  context_.Log("api capturePayment: " + paymentId + " credits Rs. " + std::to_string(rupees) +
               " to user " + std::to_string(*id));
  return OrderedJson{{"status", 1}, {"walletPoints", walletPoints}};
}

}  // namespace fpsclient::backend
